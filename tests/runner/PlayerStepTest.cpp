// The player's physics step on small course fixtures: its branches and flag transitions.
// Each test calls the component's physics step directly (no simulation in between), so the
// forces it adds are still pending on the body and can be read back exactly.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "runner/Player.h"
#include "runner/RunnerSensing.h"
#include "support/TestWorld.h"

namespace {
using engine::Vec3;
using game::Player;
using testsupport::RunnerRig;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

// At a fixed step of 0.02 s the forward push comes to 100 * 0.02 = 2, the unit in which many of
// the expected forces below are counted.
constexpr float kSpeed = 100;

// The runner's centre starts at y = 1. A roof top at 0 is 1 below it and counts as ground, while a
// top at -5 is 6 below and does not.
struct PlayerOnRoof {
  TestWorld tw;
  RunnerRig<Player> r;
  explicit PlayerOnRoof(float fixedDt = 0.02f, float roofTop = 0) : tw(fixedDt) {
    tw.roof(-20, 20, roofTop);
    RunnerSpec s;
    s.speed = kSpeed;
    r = tw.placeRunner<Player>(s);
    tw.begin();
  }
  Player& p() { return *r.runner; }
  // Only the component's own step runs, so positions change just where the runner moves itself,
  // and impulses show up in the velocity at once.
  void step() { r.runner->fixedUpdate(); }
  engine::Animator& anim() { return *r.anim(); }
};

TEST(PlayerStep, UnarmedRunnerBeforeWallFlagsTheJumpThenClimbsWithin06) {
  PlayerOnRoof f;
  f.tw.wall(2, 5);  // face 2 ahead of the runner's centre
  // Disarming separates noticing the wall from jumping at it: the flag must be set although no
  // jump may follow.
  f.p().Onetime = false;
  f.step();
  EXPECT_TRUE(f.p().JumpCheckForward);
  EXPECT_FALSE(f.p().wasclimb);
  EXPECT_FALSE(f.p().JumpCheck) << "an unarmed runner does not jump";
  EXPECT_EQ(f.anim().triggerCount("Jump"), 0);
  EXPECT_FLOAT_EQ(f.r.body->velocity().y, 0);

  // With the wall face at z = 2, standing at 1.5 leaves 0.5, which is under the climb limit of
  // 0.6.
  f.r.root->setPosition(Vec3(0, 1, 1.5f));  // 0.5 from the wall
  f.step();
  EXPECT_TRUE(f.p().ClimbCheck);
  EXPECT_TRUE(f.p().wasclimb);
  EXPECT_TRUE(f.anim().getBool("Climb"));
  const Vec3 v = f.r.body->velocity();
  // The climb speed is 200 * 0.02 = 4 and does not depend on kSpeed.
  EXPECT_FLOAT_EQ(v.y, 200 * f.tw.dt());
  EXPECT_FLOAT_EQ(v.z, 0) << "the climb replaces the whole velocity";
}

TEST(PlayerStep, ArmedRunnerJumpsOnceAtAWallInRange) {
  PlayerOnRoof f;
  f.tw.wall(2, 5);
  f.step();
  EXPECT_TRUE(f.p().JumpCheckForward);
  EXPECT_EQ(f.anim().triggerCount("Jump"), 1);
  EXPECT_FLOAT_EQ(f.r.body->velocity().y, f.tw.dt() * (kSpeed / 3.5f));
  // Still on the roof in this step (no simulation yet), so the ground ray already counts a
  // landing and re-arms the runner; the wall still gives no second jump.
  EXPECT_TRUE(f.p().Onetime);
  // The second step starts with an armed runner and the same wall still 2 ahead, so being armed is
  // not enough to jump again.
  f.step();
  EXPECT_EQ(f.anim().triggerCount("Jump"), 1);
}

TEST(PlayerStep, WallReachBoundsAreStrict) {
  using game::WallReach;
  // Climbing needs less than 0.6 and jumping needs more than 1 and less than 3. Between 0.6 and 1
  // the wall is in neither range, as the 0.8 row shows.
  struct Case {
    float d;
    WallReach expect;
  } cases[] = {{1.0f, WallReach::None}, {1.001f, WallReach::JumpRange}, {2.999f, WallReach::JumpRange},
               {3.0f, WallReach::None}, {0.6f, WallReach::None},        {0.599f, WallReach::Climb},
               {0.8f, WallReach::None}};
  for (const Case& c : cases) EXPECT_EQ(game::wallReach(true, c.d), c.expect) << "d = " << c.d;
  // A distance of 2 would be in jump range, but without a hit the distance must be ignored.
  EXPECT_EQ(game::wallReach(false, 2), WallReach::None);
}

TEST(PlayerStep, NothingBelowLogsElseJumpsAndGetsNoPush) {
  TestWorld tw;
  RunnerSpec s;
  s.speed = kSpeed;
  auto r = tw.placeRunner<Player>(s);
  tw.begin();
  r.runner->fixedUpdate();
  EXPECT_EQ(engine::Log::count("Else"), 1u);
  EXPECT_TRUE(r.runner->JumpCheck);
  // The edge jump goes straight into the velocity, so the pending force holds only the continuous
  // pushes and can show that the forward one is missing.
  EXPECT_EQ(r.body->pendingForce, Vec3(0)) << "no forward push without ground";
}

TEST(PlayerStep, GroundedRunnerIsPushedForwardAndLandsOnce) {
  PlayerOnRoof f;
  // These flags put the runner in the state after a jump: in the air, unarmed and not climbing.
  // The roof 1 below then turns the next step into a landing.
  f.p().JumpCheck = true;
  f.p().Onetime = false;
  f.p().wasclimb = false;
  engine::ParticleEffect& land = f.tw.effect("land");
  f.p().land = &land;
  f.anim().setBool("On Air", true);
  f.step();
  EXPECT_TRUE(f.p().Onetime);
  EXPECT_FALSE(f.p().JumpCheck);
  EXPECT_FALSE(f.anim().getBool("On Air"));
  EXPECT_EQ(land.playCount(), 1);
  // The push is 100 * 1 * 0.02 = 2.
  EXPECT_FLOAT_EQ(f.r.body->pendingForce.z, kSpeed * 1 * f.tw.dt());
  f.step();
  EXPECT_EQ(land.playCount(), 1) << "landing happens once per jump";
}

// Forward-ray obstacles: name, layer and distance must all match.
TEST(PlayerStep, ObstacleTable) {
  enum Effect { None, SlideFx, VaultFx, BoostFx };
  // The distances bracket the reach of each obstacle: a slide acts at 4.5 but not at 5.5, a vault
  // at 6.5 but not at 7.5, a boost at 1.5 but not at 2.5. Names are matched exactly, including
  // case and trailing spaces.
  struct Case {
    const char* name;
    int layer;
    float d;
    Effect expect;
  } cases[] = {
      {"Slide", 12, 4.5f, SlideFx},        {"SliderBoost 1", 12, 4, SlideFx}, {"SliderBoost", 12, 4, SlideFx},
      {"SliderBoost 2", 12, 4, SlideFx},   {"Slide", 12, 5.5f, None},         {"slide", 12, 4, None},
      {"Slide ", 12, 4, None},             {"SliderBoost 3", 12, 4, None},    {"Slide", 11, 4, None},
      {"MeshCollider", 13, 6.5f, VaultFx}, {"MeshCollider", 13, 7.5f, None},  {"MeshCollider", 12, 4, None},
      {"JumpBoost", 11, 1.5f, BoostFx},    {"JumpBoost", 11, 2.5f, None},     {"JumpBoost", 12, 1.5f, None},
      {"Slide", 2, 4, None},  // layer 2 is invisible to every runner ray
  };
  for (const Case& c : cases) {
    PlayerOnRoof f;
    engine::SceneObject& parent = f.tw.world().createObject("ObstacleRoot");
    // The box is 0.1 deep and centred 0.05 beyond d, so its near face lies at d: for 4.5 it spans
    // 4.5 to 4.6. It reaches from y = 0 to 2, around the runner's centre height of 1.
    f.tw.box(c.name, Vec3(0, 1, c.d + 0.05f), Vec3(4, 2, 0.1f), c.layer, true, &parent);
    f.step();
    const auto& a = f.anim();
    SCOPED_TRACE(std::string(c.name) + " layer " + std::to_string(c.layer) + " d " + std::to_string(c.d));
    const bool acted = c.expect != None;
    // A boost jump sets JumpCheck, and the roof below counts as a landing in the same step.
    if (c.expect != BoostFx) EXPECT_EQ(f.p().Onetime, !acted);
    EXPECT_EQ(a.triggerCount("Jump Over"), (c.expect == SlideFx || c.expect == VaultFx) ? 1 : 0);
    EXPECT_EQ(engine::Log::count("BOOOSSSSSTSTT"), c.expect == BoostFx ? 1u : 0u);
    EXPECT_EQ(engine::Log::count("ObstacleRoot"), c.expect == VaultFx ? 1u : 0u) << "the vault logs its parent";
    // A slide uses animation variant 0, while a vault picks one from 3 to 7; that value tells the
    // two apart, since both fire the same trigger.
    if (c.expect == SlideFx) EXPECT_EQ(a.getFloat("Jump Over Float"), 0);
    if (c.expect == VaultFx) {
      EXPECT_GE(a.getFloat("Jump Over Float"), 3);
      EXPECT_LE(a.getFloat("Jump Over Float"), 7);
      EXPECT_FLOAT_EQ(f.r.body->velocity().y, f.tw.dt() * 10);
    }
    if (acted) {
      // The level starts at 1 and the first speed-up lifts it to the floor of 2, whatever the
      // amount.
      EXPECT_FLOAT_EQ(f.p().MoveSpeed, 2) << "every obstacle ends in a speed-up";
      EXPECT_TRUE(f.p().isInvoking("OneTimeTrue"));
    }
  }
}

TEST(PlayerStep, StandingOnAPadGivesNoBoost) {
  TestWorld tw;
  // The pad's top is at y = 0, just where a roof would count as ground, so height cannot be the
  // reason for the different outcome.
  tw.box("JumpBoost", Vec3(0, -0.5f, 0), Vec3(6, 1, 40), 11);
  RunnerSpec s;
  s.speed = kSpeed;
  auto r = tw.placeRunner<Player>(s);
  tw.begin();
  r.runner->fixedUpdate();
  EXPECT_EQ(engine::Log::count("BOOOSSSSSTSTT"), 0u);
  EXPECT_TRUE(r.runner->JumpCheck) << "a pad below is no ground: the edge jump fires";
}

TEST(PlayerStep, ClimbTopThenOneSecondCoolDownBlocksTheEdgeJump) {
  // Step 0.25 s so that the summed durations reach exactly 1 at the fourth step.
  PlayerOnRoof f(0.25f, -5);  // ground 6 below: never grounded
  // Setting the flag by hand starts the test in the middle of a climb, with no wall left in front.
  f.p().ClimbCheck = true;
  f.step();  // climb-top ray finds nothing ahead: climb exit, cool-down starts
  EXPECT_FALSE(f.p().ClimbCheck);
  EXPECT_TRUE(f.p().timeCheck);
  EXPECT_FALSE(f.p().JumpCheck) << "no edge jump while climbing";
  // The exit impulse is 50 * 0.25 = 12.5 both forward and up.
  EXPECT_FLOAT_EQ(f.r.body->velocity().z, 50 * 0.25f);
  EXPECT_FLOAT_EQ(f.r.body->velocity().y, 50 * 0.25f);
  EXPECT_FLOAT_EQ(f.r.root->position().z, 0) << "no hit ahead: no nudge forward";
  // Disarming here makes it visible later that the end of the cool-down is what arms the runner
  // again.
  f.p().Onetime = false;
  f.step();
  f.step();
  EXPECT_TRUE(f.p().timeCheck);
  // The step that left the climb counts too: three steps of 0.25 give 0.75. The value 0.25 is
  // exact in binary, so the sum reaches 1 without rounding error.
  EXPECT_FLOAT_EQ(f.p().timecheckCount, 0.75f);
  f.step();
  EXPECT_FALSE(f.p().timeCheck) << "ends when the sum reaches 1";
  EXPECT_TRUE(f.p().Onetime);
  // The sum has to return to 0, or the next cool-down would be cut short.
  EXPECT_EQ(f.p().timecheckCount, 0);
  EXPECT_FALSE(f.p().JumpCheck);
  // The fourth step only ends the cool-down, so the edge jump comes one step later.
  f.step();
  EXPECT_TRUE(f.p().JumpCheck) << "edge jump once the cool-down is over";
}

TEST(PlayerStep, ClimbTopWithAFarWallAheadNudgesForward) {
  PlayerOnRoof f;
  // The face is 30 ahead, far outside the jump and climb ranges, yet the climb-top ray still hits
  // it. That hit alone makes the difference to the previous test and moves the runner 0.5 forward.
  f.tw.wall(30, 50, -40);
  f.p().ClimbCheck = true;
  f.step();
  EXPECT_FALSE(f.p().ClimbCheck);
  EXPECT_FLOAT_EQ(f.r.root->position().z, 0.5f);
}

TEST(PlayerStep, FogBelowRespawnsOnlyForTheExactName) {
  for (const char* fogName : {"VerticalFog", "VerticalFog (1)"}) {
    TestWorld tw;
    tw.box(fogName, Vec3(0, -0.5f, 0), Vec3(100, 1, 100), 0, true);  // top 1 below the runner
    auto& spawns = tw.respawnGroup();
    tw.spawnPoint(spawns, Vec3(0, 5, -30));
    RunnerSpec s;
    s.speed = kSpeed;
    auto r = tw.placeRunner<Player>(s);
    tw.begin();
    r.runner->fixedUpdate();
    const bool fog = std::string(fogName) == "VerticalFog";
    // No simulation follows the step, so an unchanged start position means that no respawn took
    // place, even if the step altered the velocity.
    EXPECT_EQ(r.root->position(), fog ? Vec3(0, 5, -30) : Vec3(0, 1, 0)) << fogName;
  }
}

TEST(PlayerStep, FogMetByTheLookAheadRayWhileInTheAir) {
  TestWorld tw;
  tw.fog(0);
  auto& spawns = tw.respawnGroup();
  tw.spawnPoint(spawns, Vec3(0, 5, -30));
  RunnerSpec s;
  s.speed = kSpeed;
  auto r = tw.placeRunner<Player>(s);
  tw.begin();
  r.anim()->setBool("On Air", true);  // airborne: no edge jump, the look-ahead ray looks
  r.runner->fixedUpdate();
  EXPECT_EQ(r.root->position(), Vec3(0, 5, -30));
}

TEST(PlayerStep, LedgeAssistNeedsArmedAndOnAir) {
  for (bool armed : {true, false}) {
    TestWorld tw;
    tw.roof(0.5f, 20, 0.3f);  // starts just ahead, its top 0.7 below the look-ahead origin
    tw.roof(-20, 0.4f, -10);  // far below the runner: no ground
    RunnerSpec s;
    s.speed = kSpeed;
    auto r = tw.placeRunner<Player>(s);
    tw.begin();
    r.anim()->setBool("On Air", true);
    r.runner->Onetime = armed;
    // The log is cleared after begin() so that only this one step is counted.
    engine::Log::clear();
    r.runner->fixedUpdate();
    EXPECT_EQ(engine::Log::count("IFElse"), armed ? 1u : 0u);
    EXPECT_FLOAT_EQ(r.root->position().z, armed ? 0.02f : 0);
    const float dt = tw.dt();
    EXPECT_FLOAT_EQ(r.body->pendingForce.y, armed ? 200 * dt : 0);
    // Armed, this is 400 * 0.02 + 100 * 0.02 = 10; unarmed, only the push of 2 remains. The roof
    // at -10 is too low to land on, but having something below is enough for the forward push.
    EXPECT_FLOAT_EQ(r.body->pendingForce.z, (armed ? 400 * dt : 0) + kSpeed * dt) << "plus the forward push";
  }
}

// Side rays: the runner hangs 6 above a low roof, so no landing re-arms it in between.
struct SideFixture {
  TestWorld tw;
  RunnerRig<Player> r;
  SideFixture() {
    tw.roof(-20, 20, -5);
    auto& spawns = tw.respawnGroup();
    // Runners start at z = 0, so a respawn in the tests below shows as a jump to z = -15.
    tw.spawnPoint(spawns, Vec3(0, 1, -15));
    RunnerSpec s;
    s.speed = kSpeed;
    r = tw.placeRunner<Player>(s);
    tw.begin();
  }
  Player& p() { return *r.runner; }
};

TEST(PlayerStep, WallRunStartsOnceAndDrives) {
  SideFixture f;
  f.tw.sideWall(true, 0.8f, -20, 20);
  // Starting unarmed makes the arming by the wall-run start visible.
  f.p().Onetime = false;
  f.r.runner->fixedUpdate();
  EXPECT_TRUE(f.p().Right);
  EXPECT_TRUE(f.p().LeftRight);
  EXPECT_TRUE(f.p().Onetime) << "a wall-run start arms the runner";
  EXPECT_TRUE(f.p().JumpCheck);
  EXPECT_FALSE(f.p().Onetime2);
  EXPECT_TRUE(f.r.anim()->getBool("Wall Run R"));
  EXPECT_TRUE(f.r.onAir());
  const float dt = f.tw.dt();
  // The drive presses down with 20 * 0.02 = 0.4, and the next line expects 2 + 2 = 4 forward.
  EXPECT_FLOAT_EQ(f.r.body->pendingForce.y, -20 * dt);
  EXPECT_FLOAT_EQ(f.r.body->pendingForce.z, kSpeed * dt + kSpeed * dt) << "forward push plus wall-run drive";
  f.p().Onetime = false;
  f.r.runner->fixedUpdate();
  EXPECT_FALSE(f.p().Onetime) << "the start takes effect once per wall";
}

TEST(PlayerStep, RightWallWinsWhenBothSidesAreClose) {
  SideFixture f;
  // Both walls are 0.8 away, so distance cannot settle the choice; the right side simply takes
  // precedence.
  f.tw.sideWall(true, 0.8f, -20, 20);
  f.tw.sideWall(false, 0.8f, -20, 20);
  f.r.runner->fixedUpdate();
  EXPECT_TRUE(f.p().Right);
  EXPECT_FALSE(f.p().Left);
  EXPECT_FALSE(f.r.anim()->getBool("Wall Run L"));
}

TEST(PlayerStep, JumpOffWhenTheWallFallsBackAndWallGoneWhenNothingIsBeside) {
  // A wall run can end in two ways: the side ray still hits the wall but farther than 1 away, or
  // it hits nothing. Both give the same velocity, but only the first arms the runner and plays the
  // effect.
  for (bool wallStays : {true, false}) {
    SideFixture f;
    engine::SceneObject& wall = f.tw.sideWall(true, 0.8f, -20, 20);
    engine::ParticleEffect& fx = f.tw.effect("jumpright");
    f.p().jumpright = &fx;
    f.r.runner->fixedUpdate();
    ASSERT_TRUE(f.p().Right);
    f.p().Onetime = false;
    if (wallStays)
      wall.setPosition(wall.position() + Vec3(1, 0, 0));  // now 1.8 away
    else
      wall.setActive(false);
    // A velocity of 3 on each axis shows that the old motion is dropped, not added to: the result
    // is (0, 1, 2) at a step of 0.02 s.
    f.r.body->setVelocity(Vec3(3, 3, 3));
    f.r.runner->fixedUpdate();
    SCOPED_TRACE(wallStays ? "wall beyond 1" : "nothing beside");
    EXPECT_FALSE(f.p().Right);
    EXPECT_FALSE(f.p().LeftRight);
    EXPECT_TRUE(f.p().Onetime2);
    EXPECT_EQ(f.p().Onetime, wallStays) << "only the jump-off arms the runner";
    EXPECT_EQ(fx.playCount(), wallStays ? 1 : 0);
    EXPECT_FALSE(f.r.anim()->getBool("Wall Run R"));
    const float dt = f.tw.dt();
    EXPECT_FLOAT_EQ(f.r.body->velocity().x, 0) << "LeftRightJump zeroes the velocity";
    EXPECT_FLOAT_EQ(f.r.body->velocity().y, dt * kSpeed * 0.5f);
    EXPECT_FLOAT_EQ(f.r.body->velocity().z, dt * kSpeed);
  }
}

TEST(PlayerStep, SideKillNeedsAParentNamedForTheFarSide) {
  // A wall on the right kills only under a parent named "Left", and the other way round. In the
  // last two rows the wall itself is called "Left", which must not count, and a wall without a
  // parent must be handled too.
  struct Case {
    const char* parent;  // nullptr: no parent
    const char* name;
    bool right;
    bool kills;
  } cases[] = {
      {"Left", "KillZone", true, true},   {"Right", "KillZone", false, true}, {"Right", "KillZone", true, false},
      {"Other", "Left", true, false},     {nullptr, "Left", true, false},
  };
  for (const Case& c : cases) {
    SideFixture f;
    engine::SceneObject* parent = c.parent ? &f.tw.world().createObject(c.parent) : nullptr;
    f.tw.sideWall(c.right, 0.5f, -20, 20, c.name, -1, 6, parent);
    f.r.runner->fixedUpdate();
    EXPECT_EQ(f.r.root->position().z, c.kills ? -15.f : 0.f)
        << (c.parent ? c.parent : "(none)") << "/" << c.name << (c.right ? " right" : " left");
  }
}

// The kill moves the runner before the wall-run tests of the same step. The hit point stays near z
// = 0 while the runner is now at z = -15, so the wall counts as about 15 away, well past the limit
// of 1.
TEST(PlayerStep, AfterASideKillTheWallRunTestsMeasureFromTheSpawnPoint) {
  for (bool running : {false, true}) {
    SideFixture f;
    engine::SceneObject& left = f.tw.world().createObject("Left");
    // The name makes the wall fit for a wall run and the parent makes it a kill zone for the right
    // side, so one ray hit passes through both checks.
    f.tw.sideWall(true, 0.5f, -5, 5, "Building_kill", -1, 6, &left);  // a "Building" kill zone
    if (running) {
      // These three flags are what a wall-run start leaves behind, so the step sees a run already
      // in progress.
      f.p().Right = true;
      f.p().LeftRight = true;
      f.p().Onetime2 = false;
    }
    f.p().Onetime = false;
    f.r.runner->fixedUpdate();
    SCOPED_TRACE(running ? "during a wall run" : "no wall run");
    EXPECT_EQ(f.r.root->position().z, -15.f);
    EXPECT_FALSE(f.p().Right) << "15 away from the spawn point: no wall run";
    EXPECT_EQ(f.p().Onetime, running) << "a run in progress ends with a jump-off";
  }
}
}  // namespace

namespace {
// Exactly on a bound: the rays report hit points to float precision on these boxes.
TEST(PlayerStep, ExactBoundsOnTheCourse) {
  {
    PlayerOnRoof f;
    f.tw.wall(1, 5);  // exactly 1 ahead
    f.step();
    EXPECT_FALSE(f.p().JumpCheckForward) << "wall exactly 1 ahead";
  }
  {
    PlayerOnRoof f;
    f.tw.wall(3, 5);
    f.step();
    EXPECT_FALSE(f.p().JumpCheckForward) << "wall exactly 3 ahead";
  }
  {
    PlayerOnRoof f;
    f.tw.wall(0.6f, 5);
    f.step();
    EXPECT_FALSE(f.p().ClimbCheck) << "wall exactly 0.6 ahead";
  }
  {
    TestWorld tw;
    tw.roof(-20, 20, -5);
    // At exactly 1 a run neither starts nor ends: starting needs less than 1 and ending needs
    // more. A runner right on the bound therefore keeps its state instead of flickering.
    tw.sideWall(true, 1, -20, 20);
    RunnerSpec s;
    s.speed = kSpeed;
    auto r = tw.placeRunner<Player>(s);
    tw.begin();
    r.runner->fixedUpdate();
    EXPECT_FALSE(r.runner->Right) << "wall exactly 1 beside: no start";
    // The flags are set by hand because no run can start at this distance.
    r.runner->Right = true;
    r.runner->LeftRight = true;
    r.runner->fixedUpdate();
    EXPECT_TRUE(r.runner->Right) << "wall exactly 1 beside: no end";
  }
}
}  // namespace
