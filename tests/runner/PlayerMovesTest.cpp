// The player's moves, respawn, late frame pull and physics event handlers.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "runner/Player.h"
#include "support/TestWorld.h"

namespace {
using engine::Vec3;
using game::Player;
using testsupport::RunnerRig;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

// A round speed keeps the expected values easy to check by hand: at a step of 0.02 s, speed times
// step is 2.
constexpr float kSpeed = 100;

// A runner in empty space with its component switched off: nothing but the call under test
// (and delayed calls) touches it.
struct Idle {
  TestWorld tw;
  RunnerRig<Player> r;
  // begin() runs before the component is switched off, so setup has already taken place when a
  // test calls a move directly. With a mass of 2, an impulse that skipped the division by mass
  // would give twice the expected velocity change.
  Idle() {
    RunnerSpec s;
    s.speed = kSpeed;
    s.mass = 2;
    s.gravity = false;
    r = tw.placeRunner<Player>(s);
    tw.begin();
    r.runner->setEnabled(false);
  }
  Player& p() { return *r.runner; }
  engine::Animator& anim() { return *r.anim(); }
};

TEST(PlayerMoves, JumpAndBoostJumpDoNothingWhileUnarmed) {
  Idle f;
  f.p().Onetime = false;
  f.r.body->setVelocity(Vec3(1, 2, 3));
  f.p().Jump();
  f.p().BoostJump();
  EXPECT_EQ(f.r.body->velocity(), Vec3(1, 2, 3));
  EXPECT_FALSE(f.p().JumpCheck);
  EXPECT_EQ(f.anim().triggerCount("Jump"), 0);
  // A refused jump must not schedule a re-arm either, or it would arm the runner behind the back
  // of whatever disarmed it.
  EXPECT_FALSE(f.p().isInvoking("OneTimeTrue"));
  EXPECT_EQ(engine::Log::count("BOOOSSSSSTSTT"), 0u);
}

TEST(PlayerMoves, JumpReplacesTheVelocityAndReArmsAfter02s) {
  Idle f;
  f.p().multiplier = 1.5f;
  f.r.body->setVelocity(Vec3(1, 2, 3));
  f.p().Jump();
  const float dt = f.tw.dt(), m = 2;
  const Vec3 v = f.r.body->velocity();
  EXPECT_FLOAT_EQ(v.x, 0);
  // At a step of 0.02 s this is 0.02 * (100 / 3.5) * 1.5 / 2, about 0.43 upwards, and 0.75
  // forwards on the next line. Nothing of the earlier (1, 2, 3) may remain.
  EXPECT_FLOAT_EQ(v.y, dt * (kSpeed / 3.5f) * 1.5f / m);
  EXPECT_FLOAT_EQ(v.z, kSpeed * 0.5f * 1.5f * dt / m);
  EXPECT_EQ(f.anim().triggerCount("Jump"), 1);
  const float variant = f.anim().getFloat("Jump Float");
  // The variant differs from jump to jump, so only its range and its being a whole number can be
  // checked.
  EXPECT_TRUE(variant >= 1 && variant <= 8 && variant == float(int(variant)));
  EXPECT_TRUE(f.anim().getBool("On Air"));
  EXPECT_FALSE(f.p().Onetime);
  // At 0.02 s a frame, nine frames are 0.18 s and eleven are 0.22 s. The tenth falls right on the
  // delay, where rounding would decide, so it is not checked.
  f.tw.stepFrames(9);
  EXPECT_FALSE(f.p().Onetime);
  f.tw.stepFrames(2);
  EXPECT_TRUE(f.p().Onetime) << "re-armed 0.2 s after the jump";
}

TEST(PlayerMoves, BoostJumpAddsToTheVelocityAndReArmsAfter05s) {
  Idle f;
  engine::ParticleEffect& speedup = f.tw.effect("Speedup");
  engine::ParticleEffect& big = f.tw.effect("bigjump");
  f.p().Speedup = &speedup;
  f.p().bigjump = &big;
  f.r.body->setVelocity(Vec3(1, 2, 3));
  f.p().BoostJump();
  const float dt = f.tw.dt(), m = 2;
  const Vec3 v = f.r.body->velocity();
  EXPECT_FLOAT_EQ(v.x, 1);
  // Unlike Jump(), the old velocity stays and the impulse is added: 2 + 0.02 * (100 / 12) / 2 is
  // about 2.083, and z becomes 3 + 0.02 * 25 / 2 = 3.25.
  EXPECT_FLOAT_EQ(v.y, 2 + dt * (kSpeed / 12) / m);
  EXPECT_FLOAT_EQ(v.z, 3 + dt * (kSpeed * 0.25f) / m);
  EXPECT_TRUE(f.p().JumpCheck);
  EXPECT_EQ(speedup.playCount(), 1);
  EXPECT_EQ(big.playCount(), 1);
  EXPECT_EQ(engine::Log::count("BOOOSSSSSTSTT"), 1u);
  // The boost ends in a speed-up, which lifts the starting level of 1 to the floor of 2.
  EXPECT_FLOAT_EQ(f.p().MoveSpeed, 2);
  f.tw.stepFrames(24);
  EXPECT_FALSE(f.p().Onetime);
  f.tw.stepFrames(2);
  EXPECT_TRUE(f.p().Onetime) << "re-armed by the speed-up, 0.5 s later";
}

// The speed-up table: level clamped to 2..4, multiplier = level - 1, "Move" = level + 1
// rounded half to even.
TEST(PlayerMoves, SpeedUpTable) {
  // For example, 2 raised by 0.1 gives level 2.1 and multiplier 1.1, and 3.1 rounds to a "Move" of
  // 3. At the top, 3.95 + 0.1 = 4.05 is cut to 4, so the multiplier is 3.
  struct Case {
    float before, amount, level, multiplier, move;
  } cases[] = {
      {1, 0.1f, 2, 1, 3},          // the first speed-up lifts the level to the floor of 2
      {2, 0.1f, 2.1f, 1.1f, 3},
      {1, 0.2f, 2, 1, 3},
      {3.95f, 0.1f, 4, 3, 5},      // clamped at the top
      {4, 0.1f, 4, 3, 5},
      {2.25f, 0.25f, 2.5f, 1.5f, 4},  // 3.5 rounds to 4
      {3.25f, 0.25f, 3.5f, 2.5f, 4},  // 4.5 rounds to 4, the even neighbour
      {2.5f, 0.25f, 2.75f, 1.75f, 4},
  };
  for (const Case& c : cases) {
    // Each row needs a new runner, since a speed-up changes the level and leaves a delayed call
    // pending.
    Idle f;
    f.p().MoveSpeed = c.before;
    f.p().IncSpeed(c.amount);
    SCOPED_TRACE("from " + std::to_string(c.before) + " by " + std::to_string(c.amount));
    EXPECT_FLOAT_EQ(f.p().MoveSpeed, c.level);
    EXPECT_FLOAT_EQ(f.p().multiplier, c.multiplier);
    EXPECT_EQ(f.anim().getFloat("Move"), c.move);
    EXPECT_TRUE(f.p().isInvoking("OneTimeTrue")) << "every speed-up schedules a re-arm";
  }
}

TEST(PlayerMoves, RespawnPicksTheNearestFirstCollectedAndKeepsTheVelocity) {
  Idle f;
  auto& first = f.tw.respawnGroup("RespawnA");
  auto& second = f.tw.respawnGroup("RespawnB");
  // B0 is created before the A points but still ends up last in Spawns: the order follows the
  // groups first and the children within each group second.
  f.tw.spawnPoint(second, Vec3(0, 1, -10), "B0");  // same distance as A1, collected later
  f.tw.spawnPoint(first, Vec3(0, 1, 20), "A0");
  f.tw.spawnPoint(first, Vec3(0, 1, 10), "A1");
  f.tw.spawnPoint(first, Vec3(0, 1, -10), "A2");  // same distance, later child
  f.r.body->setVelocity(Vec3(0, -7, 2));
  f.r.anim()->setBool("Wall Run L", true);
  f.p().FogCollide();
  EXPECT_EQ(f.r.root->position(), Vec3(0, 1, 10));
  EXPECT_EQ(f.r.body->velocity(), Vec3(0, -7, 2));
  EXPECT_FALSE(f.r.anim()->getBool("Wall Run L"));
  ASSERT_EQ(f.p().Spawns.size(), 4u);
  EXPECT_EQ(f.p().Spawns[0]->name(), "A0");
  EXPECT_EQ(f.p().Spawns[3]->name(), "B0");
  // The distances are sorted, while Spawns keeps the order of collection, so the same index in the
  // two lists need not mean the same point. Spawns[0] is A0 at 20, but distance[0] is 10.
  EXPECT_EQ(f.p().distance, (std::vector<float>{10, 10, 10, 20}));
}

TEST(PlayerMoves, RespawnWithoutSpawnPointStaysAndLogsOnce) {
  Idle f;
  f.tw.respawnGroup();  // tagged, but no child
  f.r.root->setPosition(Vec3(3, 4, 5));
  // Clearing after begin() leaves only what FogCollide() itself logs to be counted.
  engine::Log::clear();
  f.p().FogCollide();
  EXPECT_EQ(f.r.root->position(), Vec3(3, 4, 5));
  EXPECT_EQ(engine::Log::tail().size(), 1u);
}

TEST(PlayerMoves, LateFramePullOnlyWhileFallingOffTheWalls) {
  struct Case {
    float heightAbove;  // previous height minus the height now
    bool onAir, right;
    bool pulls;
  } cases[] = {{1, true, false, true}, {-1, true, false, false}, {1, false, false, false}, {1, true, true, false}};
  for (const Case& c : cases) {
    Idle f;
    f.tw.stepFrames(1);  // a frame of one fixed step: that is the frame duration now
    f.r.body->setVelocity(Vec3(0));
    // height holds the height of the previous frame, so a positive heightAbove means that the
    // runner has dropped since then.
    f.p().height = f.r.root->position().y + c.heightAbove;
    f.r.anim()->setBool("On Air", c.onAir);
    f.p().Right = c.right;
    f.p().lateUpdate();
    const float dt = f.tw.dt(), m = 2;
    // With a 0.02 s step and a mass of 2, the pull is -25 * 0.02 / 2 = -0.25 down and 20 * 0.02 /
    // 2 = 0.2 forward.
    const Vec3 expect = c.pulls ? Vec3(0, -25 * dt / m, 20 * dt / m) : Vec3(0);
    EXPECT_EQ(f.r.body->velocity(), expect) << "case " << (&c - cases);
    // The stored height is refreshed whether or not the pull fires; otherwise the next frame would
    // compare with an outdated height.
    EXPECT_EQ(f.p().height, f.r.root->position().y);
  }
}

TEST(PlayerMoves, LeavingAGrillAlwaysEndsInAJump) {
  for (const char* name : {"grilling", "Grilling_3", "Building"}) {
    Idle f;
    engine::SceneObject& other = f.tw.world().createObject(name);
    // Jump() does nothing while unarmed, so a jump from this state shows that leaving a grill arms
    // the runner first.
    f.p().Onetime = false;
    f.p().onContactEnded(other);
    const bool grill = std::string(name) != "Building";
    EXPECT_EQ(f.anim().triggerCount("Jump"), grill ? 1 : 0) << name;
    EXPECT_EQ(f.p().JumpCheck, grill) << name;
  }
}

TEST(PlayerMoves, SpeedGateWhileArmedAndFinishAlways) {
  // The gate needs the exact name and an armed runner, while its layer does not matter: 0 and 14
  // both work, but the suffix " (1)" is enough to rule it out.
  struct Case {
    const char* name;
    int layer;
    bool armed;
    bool speedUp;
  } cases[] = {{"billboard_mesh", 0, true, true},
               {"billboard_mesh", 0, false, false},
               {"billboard_mesh", 14, true, true},
               {"Finish", 14, false, false},
               {"billboard_mesh (1)", 0, true, false}};
  for (const Case& c : cases) {
    Idle f;
    // The gate logs the name of its parent, so the trigger has to be a child for the count of
    // "Gates" to mean anything.
    engine::SceneObject& gates = f.tw.world().createObject("Gates");
    engine::SceneObject& trigger = f.tw.world().createObject(c.name, &gates);
    trigger.setLayer(c.layer);
    f.p().Onetime = c.armed;
    engine::Log::clear();
    f.p().onTriggerEntered(trigger);  // no GameManager in this scene: the finish does nothing
    SCOPED_TRACE(std::string(c.name) + " layer " + std::to_string(c.layer));
    EXPECT_FLOAT_EQ(f.p().MoveSpeed, c.speedUp ? 2 : 1);
    EXPECT_EQ(engine::Log::count("Gates"), c.speedUp ? 1u : 0u);
    if (c.speedUp) EXPECT_FALSE(f.p().Onetime);
  }
}
}  // namespace
