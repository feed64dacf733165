// The stage end on the small race scene: win and loss panels, keys and chest, the stored
// progress, the interstitial request (and its failures), the stopped clock, and the camera rig.
#include <functional>
#include <memory>

#include "RaceScene.h"
#include "host/CallAndroidUtil.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Visuals.h"
#include "prefkeys/PrefKeys.h"
#include "scene/CameraFollow.h"

namespace racetest {
namespace {
using game::GameManager;
namespace prefkeys = game::prefkeys;

/// Stands in for the host activity: records the calls, or fails like a device without one.
class FakeHost : public game::CallAndroidUtil {
 public:
  // The vector belongs to the test and is held by reference, so recorded calls stay readable from
  // the test body; it has to outlive this host.
  explicit FakeHost(std::vector<std::string>& calls, bool fail) : calls_(calls), fail_(fail) {}
  void CallAndroid(const std::string& str, const std::vector<engine::HostArg>& args) override {
    // An entry is the method name, a slash and the argument count, so a call of "chaping" without
    // arguments is kept as "chaping/0".
    calls_.push_back(str + "/" + std::to_string(args.size()));
    // The call is recorded before the throw, so a failing request still leaves its entry in the
    // list.
    if (fail_) throw engine::HostError("no method " + str);
  }

 private:
  std::vector<std::string>& calls_;
  bool fail_;
};

class StageEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene member already exists when SetUp runs, but nothing is loaded into it until a test
    // calls loadAndSetUp, so saved values written in between are in place for the setup.
    RaceScene::freshProcess();
    game::CallAndroidUtil::SetInstance(std::make_unique<FakeHost>(hostCalls, false));
  }
  // TearDown runs before the fixture's members are destroyed. Removing the host here means that no
  // FakeHost is left holding a reference to hostCalls once that vector is gone.
  void TearDown() override { game::CallAndroidUtil::SetInstance(nullptr); }

  /// A race on `stage` set up, finished in the player's place `place` (the runners ahead have
  /// crossed the finish already).
  void finishIn(int stage, int place) {
    prefkeys::LevelNo.set(stage);
    scene.loadAndSetUp();
    // The counter holds the runners already across the line, so the player's place is one more
    // than it: place 1 needs 0 and place 10 needs 9.
    GameManager::PositionsLost = place - 1;
    // Half a unit short of the line along z, close enough that the place should follow from the
    // counter and not from the runners still on the course.
    scene.obj("Player").setPosition(scene.obj("FinishLine").position() - Vec3(0, 0, 0.5f));
    scene.gm().CompleteStage();
  }
  bool shown(const std::string& path) { return scene.obj(path).activeSelf(); }
  bool keyShown(int i) {
    const std::string k = "Canvas/EndPanel/WinPanel/Key" + std::to_string(i);
    // Both parts must be active, so a false result means that at least one is hidden, not
    // necessarily both.
    return shown(k + "/Full") && shown(k + "/Glow");
  }
  bool keyUnlock(int i) { return scene.animator("Canvas/EndPanel/WinPanel/Key" + std::to_string(i)).getBool("unlock"); }

  std::vector<std::string> hostCalls;
  RaceScene scene;
};

TEST_F(StageEnd, AWinAdvancesTheStageAndShowsTheWinPanel) {
  finishIn(5, 1);
  // The label names the race just run, stage 5, although the saved stage has already moved on to 6
  // by the time the test reads it.
  EXPECT_EQ(scene.text("Canvas/EndPanel/StageLine"), "比赛 5/100");
  EXPECT_EQ(scene.text("Canvas/EndPanel/FinalPosition"), " 1");
  EXPECT_EQ(scene.text("Canvas/EndPanel/FinalTh"), "名");
  EXPECT_FALSE(shown("Canvas/GamePanel"));
  EXPECT_TRUE(shown("Canvas/EndPanel"));
  EXPECT_TRUE(shown("Canvas/EndPanel/WinPanel"));
  EXPECT_FALSE(shown("Canvas/EndPanel/LosePanel"));
  EXPECT_EQ(scene.obj("Confetti").get<engine::ParticleEffect>()->playCount(), 1);
  EXPECT_EQ(prefkeys::LevelNo.get(0), 6);
  EXPECT_FALSE(GameManager::LostLevel);
  EXPECT_EQ(hostCalls, (std::vector<std::string>{"chaping/0"}));
  EXPECT_TRUE(engine::Log::contains("cg"));
}

// One row gives the saved key count before and after a win. For {2, 0, 3, 2, true} the third key
// completes the set: icons 0 to 2 show, icon 2 unlocks, the chest opens and the count returns to
// 0. For {5, 5, 0, -1, false} a count beyond the set stays as it is, with no icon and no chest.
struct KeysCase {
  int before, after;
  int shownIcons;  // icons 0.. shown
  int unlocking;   // icon whose "unlock" is set, -1 none
  bool chest;
};

TEST_F(StageEnd, WinsCollectKeysAndTheThirdOpensTheChest) {
  const std::vector<KeysCase> cases = {
      {0, 1, 1, 0, false}, {1, 2, 2, 1, false}, {2, 0, 3, 2, true}, {5, 5, 0, -1, false}};
  for (const KeysCase& c : cases) {
    SCOPED_TRACE("Keys " + std::to_string(c.before));
    // Saved values and statics would carry over from the previous row, so the reset comes first,
    // then a new scene, then this row's values, and only then the load.
    RaceScene::freshProcess();
    RaceScene s;
    prefkeys::Keys.set(c.before);
    prefkeys::LevelNo.set(4);
    s.loadAndSetUp();
    s.obj("Player").setPosition(s.obj("FinishLine").position());
    s.gm().CompleteStage();
    EXPECT_EQ(prefkeys::Keys.get(-1), c.after);
    for (int i = 0; i < 3; ++i) {
      const std::string k = "Canvas/EndPanel/WinPanel/Key" + std::to_string(i);
      // The icons fill from the left: with shownIcons 2, icons 0 and 1 are shown and icon 2 stays
      // hidden.
      EXPECT_EQ(s.obj(k + "/Full").activeSelf(), i < c.shownIcons) << i;
      EXPECT_EQ(s.obj(k + "/Glow").activeSelf(), i < c.shownIcons) << i;
      EXPECT_EQ(s.animator(k).getBool("unlock"), i == c.unlocking) << i;
    }
    EXPECT_EQ(s.animator("Canvas/EndPanel/WinPanel/Chest").getBool("unlock"), c.chest);
    EXPECT_EQ(s.obj("Canvas/EndPanel/WinPanel/Chest/Open").activeSelf(), c.chest);
    EXPECT_EQ(s.obj("Canvas/EndPanel/WinPanel/Loot").activeSelf(), c.chest);
    // The instant loot and the continue button are the counterpart of the chest: a win shows
    // either these two or the opened chest with its loot.
    EXPECT_EQ(s.obj("Canvas/EndPanel/WinPanel/InstantLoot").activeSelf(), !c.chest);
    EXPECT_EQ(s.obj("Canvas/EndPanel/WinPanel/Continue").activeSelf(), !c.chest);
  }
}

TEST_F(StageEnd, AWinPanelWithMissingKeyIconsSkipsThemAndSaysSo) {
  prefkeys::Keys.set(2);
  prefkeys::LevelNo.set(4);
  scene.loadAndSetUp();
  // The list is cut after the setup and before the finish, so CompleteStage has to show three keys
  // with a single icon at hand.
  scene.gm().Keys.resize(1);
  scene.obj("Player").setPosition(scene.obj("FinishLine").position());
  scene.gm().CompleteStage();
  // The count still wraps from 2 to 0 and the chest still opens, so the saved progress does not
  // depend on the icons being there.
  EXPECT_EQ(prefkeys::Keys.get(-1), 0);
  EXPECT_TRUE(keyShown(0));
  EXPECT_FALSE(keyShown(1));
  EXPECT_FALSE(keyUnlock(2));
  EXPECT_TRUE(shown("Canvas/EndPanel/WinPanel/Chest/Open"));
  const auto log = engine::Log::tail();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) { return l.find("key icons, 3 expected") != std::string::npos; }));
}

TEST_F(StageEnd, ALossMarksTheCourseForRepeatAndShiftsTheLabelsOnlyForPlaceTen) {
  // Place 11 has two digits like 10 but expects no shift, which ties the shift to the place itself
  // and not to the width of the number.
  for (int place : {2, 10, 11}) {
    SCOPED_TRACE("place " + std::to_string(place));
    RaceScene::freshProcess();
    RaceScene s;
    prefkeys::LevelNo.set(7);
    prefkeys::Keys.set(1);
    prefkeys::Coins.set(30);
    s.loadAndSetUp();
    auto& th = *s.obj("Canvas/EndPanel/FinalTh").get<engine::UIRect>();
    auto& pl = *s.obj("Canvas/EndPanel/FinalPlace").get<engine::UIRect>();
    // The references follow the labels as CompleteStage moves them, so the starting positions are
    // copied out beforehand.
    const float thX = th.pos.x, plX = pl.pos.x;
    GameManager::PositionsLost = place - 1;
    s.obj("Player").setPosition(s.obj("FinishLine").position());
    s.gm().CompleteStage();
    EXPECT_EQ(s.gm().Playerindex, place);
    EXPECT_EQ(s.text("Canvas/EndPanel/FinalPosition"), std::to_string(place));
    EXPECT_EQ(s.text("Canvas/EndPanel/FinalTh"), "号");
    const float shift = place == 10 ? 40.f : 0.f;
    EXPECT_EQ(th.pos.x, thX + shift);
    EXPECT_EQ(pl.pos.x, plX + shift);
    EXPECT_TRUE(s.obj("Canvas/EndPanel/LosePanel").activeSelf());
    EXPECT_FALSE(s.obj("Canvas/EndPanel/WinPanel").activeSelf());
    EXPECT_TRUE(GameManager::LostLevel);
    // A loss writes nothing.
    EXPECT_EQ(prefkeys::LevelNo.get(0), 7);
    EXPECT_EQ(prefkeys::Keys.get(0), 1);
    EXPECT_EQ(prefkeys::Coins.get(0), 30);
  }
}

TEST_F(StageEnd, ASecondFinishInTheSameRaceIsIgnored) {
  prefkeys::Keys.set(0);
  finishIn(5, 1);
  scene.gm().CompleteStage();
  // If the second call advanced the race again, it would show here as stage 7, two keys, a second
  // host call or a second "cg" line.
  EXPECT_EQ(prefkeys::LevelNo.get(0), 6);
  EXPECT_EQ(prefkeys::Keys.get(0), 1);
  EXPECT_EQ(scene.text("Canvas/EndPanel/StageLine"), "比赛 5/100");
  EXPECT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(engine::Log::count("cg"), 1u);
}

TEST_F(StageEnd, AFailedInterstitialRequestIsLoggedAndTheStageEndGoesOn) {
  // A host that throws, and no host at all (the process's own bridge has none installed).
  for (bool fake : {true, false}) {
    SCOPED_TRACE(fake ? "host throws" : "no host");
    if (fake)
      game::CallAndroidUtil::SetInstance(std::make_unique<FakeHost>(hostCalls, true));
    else
      game::CallAndroidUtil::SetInstance(nullptr);
    RaceScene::freshProcess();
    RaceScene s;
    prefkeys::LevelNo.set(5);
    s.loadAndSetUp();
    s.obj("Player").setPosition(s.obj("FinishLine").position());
    s.gm().CompleteStage();
    const auto log = engine::Log::tail();
    // A result of 0 requires the line to begin with this text, whereas the key icon check above
    // accepts its text anywhere in a line.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](auto& l) { return l.find("GameManager: interstitial request failed") == 0; }));
    EXPECT_TRUE(engine::Log::contains("cg"));
    EXPECT_TRUE(s.obj("Canvas/EndPanel/WinPanel").activeSelf());
    EXPECT_EQ(prefkeys::LevelNo.get(0), 6);
    // The stopped clock, like the win panel and the saved stage, shows that the failure does not
    // cut the rest of the stage end short.
    EXPECT_EQ(engine::world().clock().timeScale(), 0.f);
  }
}

TEST_F(StageEnd, TheClockStopsAndTheCameraRigSettlesBesideTheRunner) {
  prefkeys::LevelNo.set(3);
  scene.loadAndSetUp();
  scene.run(0.5f);
  auto& rig = scene.obj("CameraRig");
  // The rig takes x and y from the runner but keeps its own z, so z is read before the finish.
  // With the runner at (0, 1, 10) the rig would settle at (1.7, -3, rigZ).
  const float rigZ = rig.position().z;
  auto* bar = scene.obj("Canvas/GamePanel/Progress").get<engine::Image>();
  // This is a copy, so moving the player to the finish further down does not change the expected
  // rig position.
  const Vec3 p = scene.obj("Player").position();
  scene.gm().CompleteStage();

  EXPECT_EQ(scene.world().clock().timeScale(), 0.f);
  EXPECT_FALSE(scene.gm().isInvoking("SetCurrentPostion"));
  EXPECT_FALSE(rig.get<game::CameraFollow>()->enabled());
  EXPECT_TRUE(rig.get<engine::Animator>()->enabled());
  EXPECT_EQ(rig.position(), Vec3(p.x + 1.7f, p.y - 4, rigZ));

  // Nothing that counts game time moves any more: the chased runners stay put, the
  // progress bar keeps its last value, and so do the standings.
  const float fill = bar->fillAmount;
  const std::string placeText = scene.text("Canvas/GamePanel/Place");
  const double t = scene.world().clock().time();
  // Player and Enemy1 now stand on the finish, so a refresh that was still running would fill the
  // bar and could change the place.
  scene.obj("Player").setPosition(scene.obj("FinishLine").position());
  scene.obj("Enemies/Enemy1").setPosition(scene.obj("FinishLine").position());
  // Frames go on for three seconds, but with a time scale of 0 the game time must stay exactly at
  // t.
  scene.run(3.f);
  EXPECT_EQ(scene.world().clock().time(), t);
  EXPECT_EQ(bar->fillAmount, fill);
  EXPECT_EQ(scene.text("Canvas/GamePanel/Place"), placeText);
  EXPECT_EQ(rig.position(), Vec3(p.x + 1.7f, p.y - 4, rigZ));
}
TEST_F(StageEnd, WithoutATaggedMainCameraTheFullWindowCameraIsTheRigs) {
  prefkeys::LevelNo.set(3);
  scene.loadAndSetUp();
  // Without the tag a lookup by tag finds nothing, so the camera has to be chosen by its viewport.
  scene.obj("CameraRig/Main Camera").setTag("Untagged");
  // A shop preview camera in a corner, drawn on top.
  engine::SceneObject& shopRig = scene.world().createObject("ShopRig");
  shopRig.setPosition(Vec3(50, 0, 0));
  auto& shopCam = scene.world().createObject("ShopCamera", &shopRig).add<engine::Camera>();
  shopCam.viewport = Vec3(0.7f, 0.7f, 0.3f);
  // The greater depth makes this the wrong pick for a choice by drawing order; ShopRig would then
  // be moved away from (50, 0, 0).
  shopCam.depth = 5;
  const Vec3 p = scene.obj("Player").position();
  const float rigZ = scene.obj("CameraRig").position().z;
  scene.gm().CompleteStage();
  EXPECT_EQ(scene.obj("CameraRig").position(), Vec3(p.x + 1.7f, p.y - 4, rigZ));
  EXPECT_EQ(shopRig.position(), Vec3(50, 0, 0));
}
}  // namespace
}  // namespace racetest
