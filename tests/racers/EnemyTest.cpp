// The AI runner's own behaviour: random sideways jumps, stage strength, speed-ups, respawn,
// the finish, and the random model swap of EnemyChange.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "prefkeys/PrefKeys.h"
#include "race/GameManager.h"
#include "racers/Enemy.h"
#include "racers/EnemyChange.h"
#include "support/TestWorld.h"

namespace {
using engine::Vec3;
using game::Enemy;
using testsupport::RunnerRig;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

// The expected values below are worked out from this speed. It survives the setup unchanged
// because no stage is saved in the tests that use it.
constexpr float kSpeed = 100;

// A runner that has been through its setup and is then switched off. Gravity is off too, so
// velocity and pending force show only what a directly called method did.
struct IdleAi {
  TestWorld tw;
  RunnerRig<Enemy> r;
  explicit IdleAi(uint64_t seed = 1) : tw(0.02f, seed) {
    RunnerSpec s;
    s.name = "Enemy";
    s.speed = kSpeed;
    s.gravity = false;
    s.withLabels = true;
    r = tw.placeRunner<Enemy>(s);
    tw.begin();
    // Switching off comes after begin(), because the setup has to run on an enabled runner first.
    r.runner->setEnabled(false);
  }
  Enemy& e() { return *r.runner; }
};

TEST(Enemy, AboutOneJumpInFiveSteersToEachSide) {
  IdleAi f(20240601);
  // With 5000 draws the tolerance of 0.03 accepts 850 to 1150 jumps for each side, and the fixed
  // seed makes the outcome repeatable.
  const int n = 5000;
  int right = 0, left = 0;
  for (int i = 0; i < n; ++i) {
    // An unarmed Jump does nothing, so each pass arms the runner again; clearing the pending force
    // keeps one jump's push from being counted in the next.
    f.e().Onetime = true;
    f.r.body->pendingForce = Vec3(0);
    f.e().Jump();
    const float x = f.r.body->pendingForce.x;
    if (x > 0) ++right;
    if (x < 0) ++left;
    // A sideways push is 100 * 12 * 0.02 = 24 in either direction; a jump straight up leaves x at
    // 0 and counts for neither side.
    if (x != 0) EXPECT_FLOAT_EQ(std::abs(x), kSpeed * 12 * f.tw.dt());
  }
  // Binomial(5000, 0.2): standard deviation 0.0057; allow five of them.
  EXPECT_NEAR(right / double(n), 0.2, 0.03);
  EXPECT_NEAR(left / double(n), 0.2, 0.03);
}

TEST(Enemy, UnarmedJumpChangesNothingAndDrawsNoRandomNumber) {
  IdleAi f;
  // The first number after seed 7 is noted and the seed set again. If Jump drew a number, the draw
  // after it would return the second number of the sequence instead.
  engine::Random::seed(7);
  const int expected = engine::Random::range(0, 1000000);
  engine::Random::seed(7);
  f.e().Onetime = false;
  f.r.body->setVelocity(Vec3(1, 2, 3));
  f.e().Jump();
  EXPECT_EQ(engine::Random::range(0, 1000000), expected);
  EXPECT_EQ(f.r.body->velocity(), Vec3(1, 2, 3));
  EXPECT_EQ(f.r.body->pendingForce, Vec3(0));
  EXPECT_FALSE(f.e().JumpCheck);
}

TEST(Enemy, SpeedGrowsByFourPerSavedStageAtSetup) {
  for (int stage : {0, 1, 7}) {
    TestWorld tw;
    // For 0 nothing is written, so that pass covers a game without a saved stage, where the speed
    // stays 30. Stage 7 gives 30 + 4 * 7 = 58.
    if (stage) game::prefkeys::LevelNo.set(stage);
    RunnerSpec s;
    s.speed = 30;
    auto r = tw.placeRunner<Enemy>(s);
    EXPECT_FLOAT_EQ(r.runner->Speed, 30) << "not before setup";
    tw.begin();
    EXPECT_FLOAT_EQ(r.runner->Speed, 30 + 4 * stage);
  }
}

TEST(Enemy, SpeedUpsRaiseLevelAndMultiplierTogether) {
  IdleAi f;
  f.e().IncSpeed(0.05f);
  EXPECT_FLOAT_EQ(f.e().MoveSpeed, 1.05f);
  EXPECT_FLOAT_EQ(f.e().multiplier, 1.05f);
  f.e().IncSpeed(0.05f);
  EXPECT_FLOAT_EQ(f.e().MoveSpeed, 1.1f);
  EXPECT_FLOAT_EQ(f.r.anim()->getFloat("Move"), 1.1f);
  // At level 4 a further speed-up changes neither the level nor the "Move" parameter, so 4 is the
  // ceiling.
  f.e().MoveSpeed = 4;
  f.e().IncSpeed(0.05f);
  EXPECT_FLOAT_EQ(f.e().MoveSpeed, 4);
  EXPECT_FLOAT_EQ(f.r.anim()->getFloat("Move"), 4);
  EXPECT_TRUE(f.e().isInvoking("OneTimeTrue"));
}

TEST(Enemy, BoostJumpLiftsTheSameWhateverTheLevel) {
  for (float level : {1.0f, 2.5f, 4.0f}) {
    IdleAi f;
    f.e().MoveSpeed = level;
    f.e().multiplier = level;
    f.e().BoostJump();
    // The lift is 0.02 * 100 * 0.5 = 1 for each of the three levels, although the multiplier was
    // set to the level.
    EXPECT_FLOAT_EQ(f.r.body->velocity().y, f.tw.dt() * kSpeed * 0.5f) << level;
    // Level 2.5 rises to 2.6, while level 4 is held at 4.
    EXPECT_FLOAT_EQ(f.e().MoveSpeed, std::min(level + 0.1f, 4.0f)) << level;
  }
}

TEST(Enemy, RespawnGoesToTheEarlierOfTwoEqualChildrenOfSpawns) {
  IdleAi f;
  engine::SceneObject& spawns = f.tw.world().createObject("Spawns");
  // Far is the first child, so simply taking the first one would end at z 30. Behind and Ahead lie
  // at the same distance on either side of the runner, and Behind wins because it was created
  // earlier.
  f.tw.world().createObject("Far", &spawns).setPosition(Vec3(0, 1, 30));
  f.tw.world().createObject("Behind", &spawns).setPosition(Vec3(0, 1, -8));
  f.tw.world().createObject("Ahead", &spawns).setPosition(Vec3(0, 1, 8));
  f.r.body->setVelocity(Vec3(0, -5, 1));
  f.e().FogCollide();
  EXPECT_EQ(f.r.root->position(), Vec3(0, 1, -8));
  EXPECT_EQ(f.r.body->velocity(), Vec3(0, -5, 1)) << "the respawn moves the runner only";
}

TEST(Enemy, RespawnWithoutUsableSpawnsStaysAndLogsOnce) {
  for (int variant = 0; variant < 3; ++variant) {  // no "Spawns", an empty one, an inactive one
    IdleAi f;
    if (variant >= 1) {
      engine::SceneObject& spawns = f.tw.world().createObject("Spawns");
      if (variant == 2) {
        f.tw.world().createObject("S", &spawns).setPosition(Vec3(0, 1, 8));
        // The group has a usable child here, so it is the inactive parent alone that rules it out.
        spawns.setActive(false);
      }
    }
    f.r.root->setPosition(Vec3(1, 2, 3));
    // Clearing after the fixture is built leaves only the lines of FogCollide to be counted.
    engine::Log::clear();
    f.e().FogCollide();
    EXPECT_EQ(f.r.root->position(), Vec3(1, 2, 3)) << variant;
    EXPECT_EQ(engine::Log::tail().size(), 1u) << variant;
  }
}

TEST(Enemy, AfterTheFinishTheRunnerMovesOnUnderPhysicsAlone) {
  TestWorld tw;
  tw.roof(-20, 5);  // ends just past the finish: the runner slides off into the fog
  tw.fog(-3);
  engine::SceneObject& spawns = tw.world().createObject("Spawns");
  tw.world().createObject("S", &spawns).setPosition(Vec3(0, 1, -10));
  RunnerSpec s;
  s.speed = 500;
  auto r = tw.placeRunner<Enemy>(s);
  tw.box("Finish", Vec3(0, 1, 1.5f), Vec3(6, 4, 1), 14, true);
  // The counter is static and outlives a single world, so it is zeroed before the run and again at
  // the end for the tests that follow.
  game::GameManager::PositionsLost = 0;
  tw.begin();
  // At 8 units a second, half a second is ample to reach the finish box at z 1.5.
  r.body->setVelocity(Vec3(0, 0, 8));
  tw.runSeconds(0.5f);
  EXPECT_EQ(game::GameManager::PositionsLost, 1);
  EXPECT_TRUE(tw.world().findAll<Enemy>().empty());
  EXPECT_EQ(r.root->child(0)->childCount(), 2u) << "object and model stay";
  float z = r.root->position().z;
  for (int i = 0; i < 150; ++i) {
    tw.stepFrames(1);
    // The spawn point lies at z -10, so a respawn would show as a step backwards; the small margin
    // only absorbs physics jitter.
    EXPECT_GE(r.root->position().z, z - 1e-3f) << "never respawned";
    z = r.root->position().z;
  }
  EXPECT_LT(r.root->position().y, -3) << "fell through the fog under physics alone";
  game::GameManager::PositionsLost = 0;
}

// An AI runner as the scene builds it, with an EnemyChange placeholder as its model.
nlohmann::json aiScene(const std::vector<std::string>& models, int runners) {
  using json = nlohmann::json;
  json templates = json::object();
  for (const auto& m : models) templates[m] = TestWorld::characterNode(m);
  json objects = json::array();
  for (int i = 0; i < runners; ++i) {
    json placeholder = {{"name", "Placeholder"},
                        {"components", json::array({{{"type", "Animator"}},
                                                    {{"type", "EnemyChange"}, {"Enemies", models}}})}};
    // The order matters to the tests: Marker is child 0 and the placeholder child 1. A swapped-in
    // model is added as child 2 and moves up to child 1 when the placeholder goes.
    json holder = {{"name", "ModelHolder"}, {"children", json::array({{{"name", "Marker"}}, placeholder})}};
    objects.push_back({{"name", "Enemy " + std::to_string(i)},
                       {"layer", 8},
                       {"position", {i * 3.0, 1, 0}},
                       {"components", json::array({{{"type", "Rigidbody"}, {"useGravity", false}},
                                                   {{"type", "CapsuleCollider"}, {"radius", 0.4}},
                                                   {{"type", "Enemy"}, {"Speed", 10}}})},
                       {"children", json::array({holder, {{"name", "Labels"}}})}});
  }
  return {{"templates", templates}, {"objects", objects}};
}

TEST(EnemyChange, WithOneTemplateEveryRunnerWearsItAndTheModelCheckFindsIt) {
  TestWorld tw;
  tw.loadScene(aiScene({"RacerA"}, 3));
  auto enemies = tw.world().findAll<Enemy>();
  ASSERT_EQ(enemies.size(), 3u);
  for (Enemy* e : enemies) {
    engine::SceneObject* holder = e->object().child(0);
    ASSERT_EQ(holder->childCount(), 3u) << "placeholder and copy within the frame";
    EXPECT_EQ(holder->child(2)->name(), "RacerA");
  }
  tw.begin();  // setup takes the placeholder; it goes at the end of this frame
  // The runner's handle was taken from the placeholder, so it is dead until the next frame finds
  // the new model.
  for (Enemy* e : enemies) EXPECT_FALSE(e->player.alive());
  tw.stepFrames(1);
  for (Enemy* e : enemies) {
    engine::SceneObject* holder = e->object().child(0);
    ASSERT_EQ(holder->childCount(), 2u);
    EXPECT_EQ(holder->child(1)->name(), "RacerA");
    EXPECT_EQ(e->player.get(), holder->child(1));
  }
}

TEST(EnemyChange, EveryRunnerDrawsOnItsOwn) {
  TestWorld tw(0.02f, 99);
  tw.loadScene(aiScene({"RacerA", "RacerB", "RacerC"}, 24));
  tw.stepFrames(1);
  std::set<std::string> worn;
  for (Enemy* e : tw.world().findAll<Enemy>()) worn.insert(e->object().child(0)->child(1)->name());
  // One draw shared by all runners would give 1 here. With separate draws, the chance of missing a
  // model is about 3 * (2/3)^24, or 0.02 percent.
  EXPECT_EQ(worn.size(), 3u) << "24 independent draws over 3 models";
}

TEST(EnemyChange, EmptyListKeepsThePlaceholderWithOneLogLine) {
  TestWorld tw;
  tw.loadScene(aiScene({}, 1));
  // The line is already there after loading, before a frame has run.
  EXPECT_EQ(engine::Log::tail().size(), 1u);
  tw.stepFrames(1);
  engine::SceneObject* holder = tw.world().findAll<Enemy>().front()->object().child(0);
  ASSERT_EQ(holder->childCount(), 2u);
  EXPECT_EQ(holder->child(1)->name(), "Placeholder");
}
}  // namespace
