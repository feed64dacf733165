// CameraFollow, aud, yidong, TestScript and Test on tiny scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Reflection.h"
#include "scene/CameraFollow.h"
#include "scene/Test.h"
#include "scene/TestScript.h"
#include "scene/aud.h"
#include "scene/yidong.h"
#include "GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
using engine::SceneObject;
using engine::Vec3;

/// A world with physics and every type registered; frames of one fixed step each.
class TestWorld {
 public:
  // Log is reached through static calls, so its messages outlive a world; clearing it here lets a
  // test count only the messages of its own run.
  explicit TestWorld(float fixedDt = 0.02f) {
    game::registerAllTypes();
    world_.addSystem(std::make_unique<engine::PhysicsWorld>());
    world_.clock().setFixedDeltaTime(fixedDt);
    engine::Log::setEcho(false);
    engine::Log::clear();
  }
  engine::World& world() { return world_; }
  // A frame of zero length runs pending setups without a physics step, so a test can read starting
  // values before time moves.
  void begin() { world_.frame(0); }
  void stepFrames(int n) {
    // The frame lasts exactly one fixed step, which gives one physics step per frame.
    for (int i = 0; i < n; ++i) world_.frame(world_.clock().fixedDeltaTime());
  }

 private:
  engine::World world_;
};

// Compares each axis on its own; an eps of 0 demands exact equality.
void expectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// --- CameraFollow -----------------------------------------------------------------------

TEST(CameraFollow, EachLateStepCoversTheClampedFractionOfTheGap) {
  struct Case {
    float smoothSpeed;
    float fraction;  // of the gap covered per step
  };
  // The last two rows lie outside 0 to 1 and show the clamp: 2.5 reaches the goal in one step
  // without overshooting, and -1 stays put instead of backing away.
  const Case cases[] = {{0, 0}, {0.125f, 0.125f}, {0.5f, 0.5f}, {1, 1}, {2.5f, 1}, {-1, 0}};
  for (const Case& c : cases) {
    TestWorld tw;
    SceneObject& target = tw.world().createObject("Runner");
    target.setPosition({8, 1, 16});
    SceneObject& rig = tw.world().createObject("CameraRig");
    rig.setPosition({0, 0, 0});
    rig.setRotation(engine::quatFromEulerDegrees({20, 0, 0}));
    const engine::Quat rot = rig.rotation();
    auto& follow = rig.add<game::CameraFollow>();
    follow.target = target.ref();
    follow.offset = {0, 2, -4};
    follow.smoothSpeed = c.smoothSpeed;
    // Target position plus offset: (8, 1, 16) + (0, 2, -4).
    const Vec3 desired(8, 3, 12);

    // Frames of different lengths: the smoothing does not depend on the frame's duration.
    Vec3 expected = rig.position();
    const float frames[] = {0.02f, 0.1f, 0.005f};
    for (float dt : frames) {
      tw.world().frame(dt);
      // The gap shrinks from wherever the last step ended, so the steps get shorter: at 0.5 the x
      // value goes 0, 4, 6, 7 towards 8.
      expected = expected + (desired - expected) * c.fraction;
      expectNear(rig.position(), expected, 1e-4f, "smoothSpeed " + std::to_string(c.smoothSpeed));
    }
    // The rig starts tilted by 20 degrees, so a follow step that also turned it would show up
    // here.
    EXPECT_TRUE(rig.rotation() == rot);
  }
}

TEST(CameraFollow, ZeroLengthFramesStillFollowAndAMissingTargetLeavesTheRig) {
  TestWorld tw;
  SceneObject& target = tw.world().createObject("Runner");
  target.setPosition({0, 0, 10});
  SceneObject& rig = tw.world().createObject("CameraRig");
  auto& follow = rig.add<game::CameraFollow>();
  EXPECT_FLOAT_EQ(follow.smoothSpeed, 0.125f);
  follow.target = target.ref();
  tw.world().clock().setTimeScale(0);  // the stage end stops the clock; late steps go on
  tw.world().frame(0.02f);
  // One step covers 0.125 of the 10 units to the target, even though scaled time stands still.
  EXPECT_NEAR(rig.position().z, 1.25f, 1e-5);

  // The target stays in place until the end of the next frame. That frame still moves the rig,
  // from 1.25 to 2.34375; the second one finds no target, logs and leaves the rig there.
  tw.world().destroy(target);
  tw.world().frame(0.02f);
  tw.world().frame(0.02f);
  EXPECT_NEAR(rig.position().z, 1.25f + (10 - 1.25f) * 0.125f, 1e-5);  // the frame it was removed
  EXPECT_EQ(engine::Log::count("CameraFollow on 'CameraRig': no target, not moving"), 1u);
}

// --- aud --------------------------------------------------------------------------------

size_t countNamed(engine::World& w, const std::string& name) {
  size_t n = 0;
  w.forEachObject([&](SceneObject& o) {
    // An object marked for removal can still be in the world, so it is skipped to count only those
    // that stay.
    if (o.name() == name && !o.isRemoving()) ++n;
  });
  return n;
}

TEST(aud, FirstKeeperSurvivesTwoReloadsAndTheNewCopiesGo) {
  TestWorld tw;
  engine::World& w = tw.world();
  w.setBuildScenes({std::string(ROOFTOP_TEST_DIR) + "/scene/aud_scene.json"});
  w.loadSceneNow(0);
  SceneObject* first = w.find("AudioKeeper");
  ASSERT_TRUE(first);
  game::aud* keeper = first->get<game::aud>();
  EXPECT_EQ(game::aud::Instance(), keeper);
  EXPECT_TRUE(first->keptAcrossLoads());
  // A ref can still be asked whether its object is alive after removal, which a raw pointer
  // cannot.
  const engine::ObjectRef firstRef = first->ref();

  for (int reload = 1; reload <= 2; ++reload) {
    // Looked up afresh on each pass, because every reload replaces the level object.
    engine::ObjectRef oldLevel = w.find("Level")->ref();
    w.loadScene(0);
    tw.stepFrames(2);  // the load takes effect at the end of a frame, the copy's removal at the next
    EXPECT_FALSE(oldLevel.alive()) << "reload " << reload;
    EXPECT_TRUE(firstRef.alive()) << "reload " << reload;
    EXPECT_EQ(countNamed(w, "AudioKeeper"), 1u) << "reload " << reload;
    EXPECT_EQ(countNamed(w, "Music"), 1u) << "reload " << reload;
    EXPECT_EQ(countNamed(w, "Level"), 1u) << "reload " << reload;
    // The address matches the keeper of the first load, so the instance never passed to a newer
    // copy.
    EXPECT_EQ(game::aud::Instance(), keeper) << "reload " << reload;
  }
}

TEST(aud, ASecondKeeperRemovesItselfUntilNoneIsLive) {
  TestWorld tw;
  engine::World& w = tw.world();
  auto& a = w.createObject("A").add<game::aud>();
  EXPECT_EQ(game::aud::Instance(), &a);
  SceneObject& b = w.createObject("B");
  b.add<game::aud>();
  // No frame has run yet: the second keeper marks its object for removal while it is being added.
  EXPECT_TRUE(b.isRemoving());
  EXPECT_EQ(game::aud::Instance(), &a);

  w.destroy(a.object());
  EXPECT_EQ(game::aud::Instance(), nullptr) << "a keeper being removed is not live";
  // This frame completes the removals, so the references to A and B must not be used after it.
  tw.stepFrames(1);
  auto& c = w.createObject("C").add<game::aud>();
  EXPECT_EQ(game::aud::Instance(), &c);
  EXPECT_FALSE(c.object().isRemoving());
}

// --- yidong -----------------------------------------------------------------------------

TEST(yidong, MovesBySpeedTimesFrameDurationAlongItsOwnSides) {
  TestWorld tw;
  SceneObject& o = tw.world().createObject("Mover");
  o.setPosition({1, 2, 3});
  o.setRotation(engine::quatFromEulerDegrees({0, 90, 0}));  // its right is world -z
  auto& mover = o.add<game::yidong>();
  EXPECT_FLOAT_EQ(mover.speed, 30000);
  // At 50 a call moves 50 * 0.02 = 1 unit, small enough for the tight tolerances below.
  mover.speed = 50;
  // Sets the frame duration that the move calls below multiply by; they run between frames and use
  // the last frame's value.
  tw.world().frame(0.02f);
  const float frameDt = tw.world().clock().frameDeltaTime();
  ASSERT_FLOAT_EQ(frameDt, 0.02f);
  const Vec3 right = o.right();
  expectNear(right, {0, 0, -1}, 1e-5f);

  engine::callMethod(mover, "rightmove");  // as a bound control does
  expectNear(o.position(), Vec3(1, 2, 3) + right * 50.f * frameDt, 1e-4f);
  // Two calls left from one unit right end one unit left of the start: z goes from 2 to 4, as
  // right is -z.
  engine::callMethod(mover, "leftmove");
  engine::callMethod(mover, "leftmove");
  expectNear(o.position(), Vec3(1, 2, 3) - right * 50.f * frameDt, 1e-4f);

  // With the clock stopped the frame lasts 0: no movement.
  tw.world().clock().setTimeScale(0);
  tw.world().frame(0.02f);
  const Vec3 before = o.position();
  mover.rightmove();
  expectNear(o.position(), before, 0);
}

// --- TestScript -------------------------------------------------------------------------

float yawOf(const Vec3& forward) { return std::atan2(forward.x, forward.z) * 180.f / float(M_PI); }

TEST(TestScript, ArrowKeysPushAndTurnIndependentlyInOneFrame) {
  using engine::Key;
  struct Case {
    std::vector<Key> keys;
    bool pushed;
    float turn;  // degrees of yaw
  };
  const float dt = 0.02f;
  const Case cases[] = {
      {{}, false, 0},
      {{Key::Up}, true, 0},
      {{Key::Right}, false, 10 * dt},
      {{Key::Left}, false, -10 * dt},
      {{Key::Up, Key::Right, Key::Left}, true, 0},
      {{Key::Up, Key::Right}, true, 10 * dt},
  };
  for (const Case& c : cases) {
    TestWorld tw(dt);
    SceneObject& o = tw.world().createObject("Probe");
    // Kept inactive while it is put together, so that its components start only once the body, its
    // settings and the collider are all there.
    o.setActive(false);
    o.setPosition({0, 50, 0});
    o.setRotation(engine::quatFromEulerDegrees({0, 30, 0}));
    auto& body = o.add<engine::Rigidbody>();
    body.mass = 2;
    // Without gravity the arrow key's push is the only source of velocity.
    body.useGravity = false;
    o.add<engine::SphereCollider>();
    o.add<game::TestScript>();
    o.setActive(true);
    tw.begin();
    const Vec3 forward0 = o.forward();
    // Starting near 30 degrees keeps the yaw far from the jump at 180, so a plain difference gives
    // the turn.
    const float yaw0 = yawOf(forward0);

    // Key state is shared by the whole process, so keys left held elsewhere are dropped first.
    engine::Input::releaseAll();
    for (Key k : c.keys) engine::Input::setHeld(k, true);
    tw.stepFrames(1);  // the frame step adds the force and turns
    // Released before the second frame, which would otherwise push and turn again.
    engine::Input::releaseAll();
    std::string what = std::to_string(c.keys.size()) + " keys, turn " + std::to_string(c.turn);
    EXPECT_NEAR(yawOf(o.forward()) - yaw0, c.turn, 1e-3f) << what;
    tw.stepFrames(1);  // the next physics step applies it

    // 1000 x frame duration along forward, over one step, on a 2 kg body.
    const Vec3 expected = c.pushed ? forward0 * (1000.f * dt / 2.f * dt) : Vec3(0);
    // A push gives 1000 * 0.02 / 2 * 0.02 = 0.2 units per second. With Up and Right together, a
    // push along the turned heading would be off by about 0.0007, beyond the tolerance, so this
    // also shows that the force uses the heading from before the turn.
    expectNear(body.velocity(), expected, 1e-4f, what);
  }
}

TEST(TestScript, WithoutABodyTheUpArrowOnlyLogsOnce) {
  TestWorld tw;
  SceneObject& o = tw.world().createObject("Bare");
  o.add<game::TestScript>();
  engine::Input::setHeld(engine::Key::Up, true);
  // Up is held through three frames, yet the message may appear only once.
  tw.stepFrames(3);
  // The key would otherwise stay held for later tests in the same process.
  engine::Input::releaseAll();
  EXPECT_EQ(engine::Log::count("TestScript on 'Bare': no Rigidbody to push"), 1u);
}

// --- Test and registration -----------------------------------------------------------------

TEST(SceneTypes, AreRegisteredWithTheirFieldsAndMethods) {
  game::registerAllTypes();
  auto& reg = engine::TypeRegistry::instance();
  const auto* follow = reg.find("CameraFollow");
  // Stops the test on a missing type, before the pointer is used below.
  ASSERT_TRUE(follow);
  for (const char* f : {"target", "smoothSpeed", "offset"}) EXPECT_TRUE(follow->field(f)) << f;
  ASSERT_TRUE(reg.find("yidong"));
  EXPECT_TRUE(reg.find("yidong")->field("speed"));
  EXPECT_TRUE(reg.find("yidong")->method("leftmove"));
  EXPECT_TRUE(reg.find("yidong")->method("rightmove"));
  for (const char* t : {"aud", "TestScript", "Test", "GG"}) EXPECT_TRUE(reg.find(t)) << t;
  EXPECT_TRUE(reg.find("GG")->method("gg"));
  EXPECT_TRUE(reg.find("Test")->fields.empty());
}
}  // namespace
