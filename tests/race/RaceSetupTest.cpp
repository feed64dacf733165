// Race setup on the small race scene: the course for each kind of stage, the finish line, the
// AI runners' names and groups, the chased runners, and the runners' switch.
#include <algorithm>
#include <set>

#include "RaceScene.h"
#include "platform/core/Log.h"
#include "prefkeys/PrefKeys.h"
#include "racers/Enemy.h"
#include "runner/Player.h"

namespace racetest {
namespace {
using game::GameManager;
namespace prefkeys = game::prefkeys;

class RaceSetup : public ::testing::Test {
 protected:
  void SetUp() override { RaceScene::freshProcess(); }
  RaceScene scene;
};

struct StageCase {
  int stored;  // "LevelNo" in the store; 0 = absent
  const char* stageText;
  std::vector<std::string> fixedCourse;  // empty: drawn from the pool
  size_t drawn;                          // number of drawn pieces
  bool groupsShown;
};

TEST_F(RaceSetup, BuildsTheCourseOfEachKindOfStage) {
  const std::vector<StageCase> cases = {
      {0, "01", {"Stage1Course"}, 0, false},  {2, "02", {"Stage2Course"}, 0, false}, {3, "03", {}, 2, true},
      {9, "09", {}, 2, true},                 {10, "10", {}, 3, true},               {11, "11", {}, 2, true},
      {101, "101", {}, 2, true},
  };
  const std::set<std::string> pool = {"PoolA", "PoolB", "PoolC"};
  for (const StageCase& c : cases) {
    SCOPED_TRACE("stored LevelNo " + std::to_string(c.stored));
    RaceScene::freshProcess();
    RaceScene s;
    if (c.stored) prefkeys::LevelNo.set(c.stored);
    s.loadAndSetUp();

    EXPECT_EQ(s.text("Canvas/GamePanel/Stage"), c.stageText);
    const std::vector<std::string> course = s.course();
    if (!c.fixedCourse.empty()) {
      EXPECT_EQ(course, c.fixedCourse);
      EXPECT_TRUE(GameManager::patternNum.empty());
    } else {
      ASSERT_EQ(course.size(), c.drawn);
      for (const auto& name : course) EXPECT_TRUE(pool.count(name)) << name;
      ASSERT_EQ(GameManager::patternNum.size(), c.drawn);
      for (size_t k = 0; k < c.drawn; ++k)
        EXPECT_EQ(course[k], s.gm().Patterns[size_t(GameManager::patternNum[k])].name);
      EXPECT_EQ(GameManager::LastPattern.get(), s.pieces().back());
    }
    // The finish line and its scenery sit at the last piece's END.
    const Vec3 end = s.courseEnd();
    EXPECT_EQ(s.obj("FinishLine").position(), end);
    EXPECT_EQ(s.obj("FinishLineBuildings").position(), end);
    EXPECT_EQ(s.obj("Enemies").activeSelf(), c.groupsShown);
    EXPECT_EQ(s.obj("ChasedEnemies").activeSelf(), c.groupsShown);
    // Only an empty store gets "LevelNo" written (as 1); other stages keep theirs.
    EXPECT_EQ(prefkeys::LevelNo.get(-1), c.stored ? c.stored : 1);
    // All stages done: the play control gives way to the completion object.
    EXPECT_EQ(s.obj("Canvas/GamePanel/PlayButton").activeSelf(), c.stored != 101);
    EXPECT_EQ(s.obj("Canvas/CompleteGame").activeSelf(), c.stored == 101);
    EXPECT_EQ(engine::world().clock().timeScale(), 1.f);
  }
}

TEST_F(RaceSetup, ThreePatternsMeanEveryDrawnPieceIsTheOnlyPoolPiece) {
  prefkeys::LevelNo.set(10);
  scene.load();
  scene.gm().Patterns.resize(3);
  scene.world().frame(0);
  EXPECT_EQ(scene.course(), (std::vector<std::string>{"PoolA", "PoolA", "PoolA"}));
  EXPECT_EQ(GameManager::patternNum, (std::vector<int>{2, 2, 2}));
}

TEST_F(RaceSetup, TooFewPatternsForADrawnCourseBuildNothingAndSaySo) {
  prefkeys::LevelNo.set(4);
  scene.load();
  scene.gm().Patterns.resize(2);
  scene.world().frame(0);
  EXPECT_TRUE(scene.course().empty());
  EXPECT_TRUE(GameManager::patternNum.empty());
  EXPECT_EQ(scene.obj("FinishLine").position(), Vec3(0, 0, 500));
  const auto log = engine::Log::tail();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) { return l.find("at least 3 patterns") != std::string::npos; }));
}

TEST_F(RaceSetup, CoinsAndNamesComeFromTheStoreAndTheTable) {
  prefkeys::LevelNo.set(3);
  prefkeys::Coins.set(1250);
  scene.loadAndSetUp();
  EXPECT_EQ(scene.text("Canvas/GamePanel/Coins"), "1250");
  // Every AI runner on an active object carries a name of the table; the chased runners,
  // inactive until they are placed, keep the scene's label.
  const auto& table = GameManager::nameTable();
  for (const char* r : {"Enemies/Enemy1", "Enemies/Enemy2"}) {
    const std::string name = scene.text(std::string(r) + "/Labels/Name");
    EXPECT_NE(std::find(table.begin(), table.end(), name), table.end()) << r << ": " << name;
  }
  EXPECT_EQ(scene.text("ChasedEnemies/Chased1/Labels/Name"), "-");
}

TEST(RaceNames, TableHasSixtySixNamesWithTheTwoAccentedOnesInUtf8) {
  const auto& t = GameManager::nameTable();
  ASSERT_EQ(t.size(), 66u);
  EXPECT_STREQ(t[0], "DANIEL");
  EXPECT_STREQ(t[43], "OIS\xC3\x8DN");
  EXPECT_STREQ(t[44], "SE\xC3\x81N");
  EXPECT_STREQ(t[65], "MAYA");
  EXPECT_EQ(std::set<std::string>(t.begin(), t.end()).size(), 66u);
}

TEST_F(RaceSetup, ChasedRunnersAreSetDownTwoBelowTheirMarkersATenthOfASecondAfterSetup) {
  prefkeys::LevelNo.set(3);
  scene.loadAndSetUp();
  auto& c1 = scene.obj("ChasedEnemies/Chased1");
  auto& c2 = scene.obj("ChasedEnemies/Chased2");
  // Inactive at setup, so the runners' switch does not know them.
  EXPECT_EQ(scene.gm().enemies.size(), 2u);
  scene.run(0.08f);
  EXPECT_FALSE(c1.activeSelf());
  scene.run(0.04f);
  ASSERT_TRUE(c1.activeSelf());
  ASSERT_TRUE(c2.activeSelf());
  EXPECT_EQ(c1.position(), scene.obj("Blocks/Block1/Start").position() - Vec3(0, 2, 0));
  EXPECT_EQ(c2.position(), scene.obj("Blocks/Block2/Start").position() - Vec3(0, 2, 0));
  // They were never frozen, and they join the standings at the next refresh.
  EXPECT_TRUE(c1.get<game::Enemy>()->enabled());
  scene.run(1.0f);
  EXPECT_EQ(scene.gm().TotalPlayer.size(), 5u);
}

TEST_F(RaceSetup, NoChasedRunnersBelowStageThree) {
  prefkeys::LevelNo.set(2);
  scene.loadAndSetUp();
  scene.run(0.5f);
  EXPECT_FALSE(scene.obj("ChasedEnemies/Chased1").activeSelf());
  EXPECT_EQ(scene.obj("ChasedEnemies/Chased1").position(), Vec3(0, 1, -50));
}

TEST_F(RaceSetup, TheRunnersSwitchFreezesThenStartsOnlyTheRunnersPresentAtSetup) {
  prefkeys::LevelNo.set(3);
  scene.loadAndSetUp();
  auto* player = scene.obj("Player").get<game::Player>();
  auto* e1 = scene.obj("Enemies/Enemy1").get<game::Enemy>();
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(e1->enabled());
  EXPECT_FALSE(scene.obj("Enemies/Enemy2").get<game::Enemy>()->enabled());

  scene.run(0.2f);  // chased runners placed
  // A chased runner frozen by hand stays frozen: the switch only knows the runners of setup.
  auto* chased = scene.obj("ChasedEnemies/Chased1").get<game::Enemy>();
  chased->setEnabled(false);
  // The play control is bound to OffScripts(true).
  ASSERT_TRUE(scene.obj("Canvas/GamePanel/PlayButton").get<engine::Button>()->click());
  EXPECT_TRUE(player->enabled());
  EXPECT_TRUE(e1->enabled());
  EXPECT_EQ(scene.animator("Player/ModelHolder/Model").getFloat("Move"), 2.f);
  EXPECT_EQ(scene.animator("Enemies/Enemy2/ModelHolder/Model").getFloat("Move"), 2.f);
  EXPECT_FALSE(chased->enabled());
  EXPECT_EQ(scene.animator("ChasedEnemies/Chased1/ModelHolder/Model").getFloat("Move"), 0.f);
}
}  // namespace
}  // namespace racetest
