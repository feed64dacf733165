// Live standings and the progress bar on the small race scene, with runners placed by hand.
#include <cmath>

#include "RaceScene.h"
#include "prefkeys/PrefKeys.h"
#include "racers/Enemy.h"

namespace racetest {
namespace {
using game::GameManager;
namespace prefkeys = game::prefkeys;

class Standings : public ::testing::Test {
 protected:
  void SetUp() override { RaceScene::freshProcess(); }
  /// Stage 3 set up; the finish is wherever the drawn course ends.
  void stage3() {
    prefkeys::LevelNo.set(3);
    scene.loadAndSetUp();
    finish = scene.obj("FinishLine").position();
  }
  /// Puts a runner `d` units before the finish (straight back along z).
  void at(const std::string& path, float d) { scene.obj(path).setPosition(finish - Vec3(0, 0, d)); }
  std::string place(const std::string& runner) { return scene.text(runner + "/Labels/Place"); }
  bool marker(const std::string& runner) { return scene.obj(runner + "/ModelHolder/Marker").activeSelf(); }

  RaceScene scene;
  Vec3 finish{0};
};

TEST_F(Standings, AloneOnStagesOneAndTwoThePlayerLeads) {
  for (int stage : {1, 2}) {
    RaceScene::freshProcess();
    RaceScene s;
    prefkeys::LevelNo.set(stage);
    s.loadAndSetUp();
    s.run(0.1f);  // the first refresh runs in the first frame's due calls
    EXPECT_EQ(s.text("Canvas/GamePanel/Place"), "1 名");
    EXPECT_EQ(s.gm().Playerindex, 1);
    EXPECT_TRUE(s.obj("Player/ModelHolder/Marker").activeSelf());
    EXPECT_EQ(s.gm().TotalPlayer.size(), 1u);
  }
}

TEST_F(Standings, PlacesFollowTheDistanceToTheFinish) {
  stage3();
  at("Player", 10);
  at("Enemies/Enemy1", 5);
  at("Enemies/Enemy2", 20);
  scene.call("SetCurrentPostion");
  EXPECT_EQ(place("Enemies/Enemy1"), "1 号");
  EXPECT_TRUE(marker("Enemies/Enemy1"));
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), "2 名");
  EXPECT_EQ(scene.gm().Playerindex, 2);
  EXPECT_FALSE(marker("Player"));
  EXPECT_EQ(place("Enemies/Enemy2"), "3 号");
  EXPECT_FALSE(marker("Enemies/Enemy2"));
  EXPECT_EQ(scene.gm().distance, (std::vector<float>{5, 10, 20}));
  EXPECT_EQ(scene.gm().tempdistance, (std::vector<float>{5, 20, 10}));

  // The leader changes: the markers follow at the next refresh.
  at("Player", 1);
  scene.call("SetCurrentPostion");
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), "1 名");
  EXPECT_TRUE(marker("Player"));
  EXPECT_FALSE(marker("Enemies/Enemy1"));
}

TEST_F(Standings, FinishedRunnersCountAheadOfEveryoneStillRacing) {
  stage3();
  scene.run(0.2f);  // chased runners placed: four AI runners
  at("Player", 3);
  at("Enemies/Enemy2", 6);
  at("ChasedEnemies/Chased1", 9);
  at("ChasedEnemies/Chased2", 12);
  // Enemy1 crosses the finish: it drops its Enemy component and raises the counter, and so
  // does one more runner that left the scene's list the same way.
  at("Enemies/Enemy1", 0.5f);
  scene.call("SetCurrentPostion");
  EXPECT_EQ(place("Enemies/Enemy1"), "1 号");
  scene.world().destroy(*scene.obj("Enemies/Enemy1").get<game::Enemy>());
  scene.world().destroy(*scene.obj("ChasedEnemies/Chased2").get<game::Enemy>());
  GameManager::PositionsLost = 2;
  scene.call("SetCurrentPostion");
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), "3 名");
  EXPECT_EQ(scene.gm().Playerindex, 3);
  EXPECT_FALSE(marker("Player"));
  EXPECT_EQ(place("Enemies/Enemy2"), "4 号");
  EXPECT_EQ(place("ChasedEnemies/Chased1"), "5 号");
  // A finished runner keeps the label of its last refresh.
  EXPECT_EQ(place("Enemies/Enemy1"), "1 号");
  EXPECT_EQ(scene.gm().TotalPlayer.size(), 3u);
}

TEST_F(Standings, AnExactTieResolvesToTheFirstListedRunnerAndLeavesThePlayerAlone) {
  stage3();
  at("Player", 10);
  at("Enemies/Enemy1", 5);
  at("Enemies/Enemy2", 20);
  scene.call("SetCurrentPostion");
  ASSERT_EQ(scene.text("Canvas/GamePanel/Place"), "2 名");
  // Enemy2 draws level with the player, Enemy1 drops back: Enemy2 takes places 1 and 2 in
  // turn, ending on 2; the player's text and place keep their previous values.
  scene.obj("Enemies/Enemy2").setPosition(scene.obj("Player").position());
  at("Enemies/Enemy1", 30);
  scene.call("SetCurrentPostion");
  EXPECT_EQ(place("Enemies/Enemy2"), "2 号");
  EXPECT_EQ(place("Enemies/Enemy1"), "3 号");
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), "2 名");

  at("Enemies/Enemy1", 5);
  scene.call("SetCurrentPostion");
  EXPECT_EQ(place("Enemies/Enemy1"), "1 号");
  EXPECT_EQ(place("Enemies/Enemy2"), "3 号");
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), "2 名");
  EXPECT_EQ(scene.gm().Playerindex, 2);
}

TEST_F(Standings, TheProgressBarIsTheShareOfTheStartingDistanceCovered) {
  stage3();
  auto* bar = scene.obj("Canvas/GamePanel/Progress").get<engine::Image>();
  const Vec3 start = scene.obj("Player").position();
  const float total = scene.gm().TotalDistance;
  EXPECT_FLOAT_EQ(total, std::hypot(finish.x - start.x, finish.z - start.z));
  struct Case {
    Vec3 pos;
    float fill;
  };
  const std::vector<Case> cases = {
      {start, 0.f},
      {start + Vec3(0, 7, total / 2), 0.5f},  // height is ignored
      {finish + Vec3(0, 3, 0), 1.f},
      {start - Vec3(0, 0, total), -1.f},  // farther than at setup: negative, shown empty
  };
  for (const Case& c : cases) {
    scene.obj("Player").setPosition(c.pos);
    scene.call("ProgressBar");
    EXPECT_NEAR(bar->fillAmount, c.fill, 1e-5f);
  }
  EXPECT_EQ(bar->shownFill(), 0.f);
  // The refresh repeats every half second without a call (the body settles a little meanwhile).
  scene.obj("Player").setPosition(finish + Vec3(0, 1, 0));
  scene.run(0.6f);
  EXPECT_NEAR(bar->fillAmount, 1.f, 0.02f);
}

TEST_F(Standings, AStartOnTheFinishShowsAFullBarNeverNaN) {
  prefkeys::LevelNo.set(1);
  scene.load();
  scene.obj("Player").setPosition(Vec3(0, 1, 40));  // stage 1's END, horizontally
  scene.world().frame(0);
  scene.run(0.1f);
  EXPECT_EQ(scene.gm().TotalDistance, 0.f);
  const float fill = scene.obj("Canvas/GamePanel/Progress").get<engine::Image>()->fillAmount;
  EXPECT_FALSE(std::isnan(fill));
  EXPECT_EQ(fill, 1.f);
}
}  // namespace
}  // namespace racetest
