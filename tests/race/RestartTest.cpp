// From one race to the next: the restart control reloads scene 0, and only the static state
// and the store carry over.
#include <algorithm>

#include "RaceScene.h"
#include "host/CallAndroidUtil.h"
#include "platform/core/Log.h"
#include "prefkeys/PrefKeys.h"

namespace racetest {
namespace {
using game::GameManager;
namespace prefkeys = game::prefkeys;

class NextRace : public ::testing::Test {
 protected:
  void SetUp() override { RaceScene::freshProcess(); }
  /// Ends the race set up in `scene` in `place`.
  void finishIn(int place) {
    GameManager::PositionsLost = place - 1;
    scene.obj("Player").setPosition(scene.obj("FinishLine").position());
    scene.gm().CompleteStage();
  }
  /// Presses the lose panel's restart control and runs the frame in which the scene reloads
  /// and the one in which the new race is set up.
  void restart() {
    ASSERT_TRUE(scene.obj("Canvas/EndPanel/LosePanel/RestartButton").get<engine::Button>()->click());
    scene.world().frame(0.02f);
    scene.world().frame(0.02f);
  }
  bool logged(const std::string& part) {
    const auto log = engine::Log::tail();
    return std::any_of(log.begin(), log.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
  }
  RaceScene scene;
};

TEST_F(NextRace, ALostStageIsRunAgainOnTheSameCourse) {
  prefkeys::LevelNo.set(7);
  scene.loadAndSetUp();
  const std::vector<std::string> course = scene.course();
  const std::vector<int> drawn = GameManager::patternNum;
  ASSERT_EQ(course.size(), 2u);
  const engine::SceneObject* oldGm = &scene.gm().object();
  finishIn(4);
  ASSERT_TRUE(GameManager::LostLevel);

  restart();
  EXPECT_NE(&scene.gm().object(), oldGm);  // a new scene
  EXPECT_EQ(scene.course(), course);
  EXPECT_EQ(GameManager::patternNum, drawn);
  EXPECT_EQ(scene.gm().pattern.get(), scene.pieces().back());
  EXPECT_EQ(scene.gm().pattern1.get(), scene.pieces().front());
  EXPECT_EQ(scene.obj("FinishLine").position(), scene.courseEnd());
  EXPECT_TRUE(GameManager::LostLevel);
  EXPECT_EQ(GameManager::PositionsLost, 0);
  EXPECT_EQ(scene.world().clock().timeScale(), 1.f);
  EXPECT_EQ(scene.text("Canvas/GamePanel/Stage"), "07");
  EXPECT_FALSE(scene.obj("Canvas/EndPanel").activeSelf());

  // The repeat runs as often as the stage is lost.
  finishIn(2);
  restart();
  EXPECT_EQ(scene.course(), course);
  EXPECT_EQ(GameManager::patternNum, drawn);
}

TEST_F(NextRace, WinningTheLastStageShowsTheCompletionObjectNextTime) {
  game::CallAndroidUtil::SetInstance(nullptr);
  prefkeys::LevelNo.set(100);
  GameManager::LostLevel = true;
  GameManager::patternNum = {3, 4};
  scene.loadAndSetUp();
  finishIn(1);
  EXPECT_EQ(prefkeys::LevelNo.get(0), 101);
  EXPECT_FALSE(GameManager::LostLevel);
  // The restart control of the win side is bound the same way; call it directly.
  scene.call("Restart");
  scene.world().frame(0.02f);
  scene.world().frame(0.02f);
  EXPECT_FALSE(scene.obj("Canvas/GamePanel/PlayButton").activeSelf());
  EXPECT_TRUE(scene.obj("Canvas/CompleteGame").activeSelf());
  EXPECT_EQ(scene.text("Canvas/GamePanel/Stage"), "101");
  EXPECT_EQ(scene.course().size(), 2u);
}

TEST_F(NextRace, ARepeatWithNothingRecordedBuildsTheStagesOwnCourse) {
  // Stage readers disagree on a stored 0: setup sees "any other stage" and asks for a course
  // build, whose repeat has nothing to repeat; stage 1's fixed course is built.
  GameManager::LostLevel = true;
  prefkeys::LevelNo.set(0);
  scene.loadAndSetUp();
  EXPECT_EQ(scene.course(), (std::vector<std::string>{"Stage1Course"}));
  EXPECT_EQ(scene.obj("FinishLine").position(), scene.courseEnd());
  EXPECT_TRUE(logged("no course recorded to repeat"));

  // From stage 3 on there is no fixed course: a fresh one is drawn (and recorded).
  RaceScene::freshProcess();
  GameManager::LostLevel = true;
  RaceScene s;
  prefkeys::LevelNo.set(5);
  s.loadAndSetUp();
  EXPECT_EQ(s.course().size(), 2u);
  EXPECT_EQ(GameManager::patternNum.size(), 2u);
  EXPECT_EQ(s.obj("FinishLine").position(), s.courseEnd());
}
}  // namespace
}  // namespace racetest
