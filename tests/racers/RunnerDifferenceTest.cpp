// The same small fixtures run through a Player and an Enemy: each row checks one place where
// the AI runner differs from the player's runner (and would catch the two being blurred).
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Log.h"
#include "prefkeys/PrefKeys.h"
#include "race/GameManager.h"
#include "racers/Enemy.h"
#include "runner/Player.h"
#include "support/TestWorld.h"

namespace {
using engine::Vec3;
using game::Enemy;
using game::Player;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

constexpr float kSpeed = 100;
// The time step used in the expected values below; a force of f applied for one step appears there
// as kDt * f.
constexpr float kDt = 0.02f;

// One runner of either kind in a fresh world.
struct Rig {
  TestWorld tw;
  bool isPlayer;
  engine::SceneObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  // After place() exactly one of p and e is set, matching isPlayer. Before it both are null, so
  // component(), with(), anim() and step() may only be used once the runner is placed.
  Player* p = nullptr;
  Enemy* e = nullptr;

  // Only the world exists after construction. This lets a row add roofs, walls or saved values
  // first and place the runner into them.
  explicit Rig(bool player) : isPlayer(player) {}
  /// Places the runner (the fixture is built before) and runs its setup.
  void place(bool gravity, bool enabled) {
    RunnerSpec s;
    s.name = isPlayer ? "Player" : "Enemy";
    s.speed = kSpeed;
    s.gravity = gravity;
    s.withLabels = !isPlayer;
    if (isPlayer) {
      auto r = tw.placeRunner<Player>(s);
      root = r.root, body = r.body, p = r.runner;
    } else {
      auto r = tw.placeRunner<Enemy>(s);
      root = r.root, body = r.body, e = r.runner;
    }
    tw.begin();
    // The order counts: begin() runs the setup, then the runner is switched on or off, and last
    // the log is cleared so that rows counting log lines see only what came afterwards.
    component().setEnabled(enabled);
    engine::Log::clear();
  }
  engine::Component& component() { return p ? static_cast<engine::Component&>(*p) : *e; }
  /// Calls `f` with the runner component, whichever kind it is.
  template <class F>
  auto with(F f) {
    // Both calls are compiled whichever runner is present, so f must accept either type and return
    // compatible types for the two.
    return p ? f(*p) : f(*e);
  }
  engine::Animator& anim() {
    // The animator belongs to the model that the runner's own `player` handle points to, not to
    // the root object.
    return *with([](auto& r) { return r.player.get(); })->template get<engine::Animator>();
  }
  // Calls the runner's fixed step alone, without a physics step, so a force it adds can still be
  // read from pendingForce.
  void step() { component().fixedUpdate(); }
};

// Spawn points both kinds can use, 15 behind the start.
void bothSpawns(TestWorld& tw, Vec3 forPlayer = Vec3(0, 1, -15), Vec3 forAi = Vec3(0, 1, -15)) {
  // The player respawns through the respawn group and the AI runner through the children of
  // "Spawns". Both are filled, so either kind finds a point, and different positions reveal which
  // set was used.
  tw.spawnPoint(tw.respawnGroup(), forPlayer);
  tw.spawnPoint(tw.world().createObject("Spawns"), forAi);
}

// One difference, checked in the order arrange, act, observe. Flags and counts are observed as
// numbers too, so false is 0 and true is 1. The last two fields are the values expected for each
// kind.
struct Row {
  const char* aspect;
  // It must call place(), directly or through idle or onRoof, because act and observe use the
  // runner.
  std::function<void(Rig&)> arrange;  // fixture and runner placement
  std::function<void(Rig&)> act;
  std::function<double(Rig&)> observe;
  double player;
  double ai;
};

// Runner alone in space, switched off: only the move under test acts on it.
void idle(Rig& r) { r.place(false, false); }
// Runner standing on a roof.
void onRoof(Rig& r) {
  // The roof has to exist before the runner is placed on it with gravity on.
  r.tw.roof(-20, 20);
  r.place(true, true);
}

double vx(Rig& r) { return r.body->velocity().x; }
double vy(Rig& r) { return r.body->velocity().y; }
double vz(Rig& r) { return r.body->velocity().z; }
double moveSpeed(Rig& r) {
  return r.with([](auto& x) { return x.MoveSpeed; });
}
double multiplierOf(Rig& r) {
  return r.with([](auto& x) { return x.multiplier; });
}
double posZ(Rig& r) { return r.root->position().z; }
void setLevel(Rig& r, float level) {
  r.with([&](auto& x) {
    x.MoveSpeed = level;
    // The two kinds relate level and multiplier differently: level 2 goes with multiplier 1 for
    // the player and 2 for the AI runner. Setting both keeps the pair as a real speed-up would
    // leave it.
    x.multiplier = r.isPlayer ? level - 1 : level;
  });
}

const std::vector<Row>& rows() {
  // Built once, on the first call. The entries hold functions and no rig, so the same row can be
  // run for both kinds.
  static const std::vector<Row> table = {
      {"setup raises Speed by 4 per saved stage",
       [](Rig& r) {
         // Saved before the runner is placed, since the setup reads it: the AI runner gets 100 + 4
         // * 3 = 112 and the player stays at 100.
         game::prefkeys::LevelNo.set(3);
         idle(r);
       },
       [](Rig&) {}, [](Rig& r) { return double(r.with([](auto& x) { return x.Speed; })); }, kSpeed, kSpeed + 12},

      // Jump()
      {"jump keeps the velocity (AI) or zeroes it",
       [](Rig& r) {
         idle(r);
         // Set after placing, so this sideways speed of 1 is what the jump meets: the AI runner
         // keeps it and the player's drops to 0.
         r.body->setVelocity(Vec3(1, 0, 0));
       },
       [](Rig& r) { r.with([](auto& x) { x.Jump(); }); }, vx, 0, 1},
      {"jump up impulse", idle, [](Rig& r) { r.with([](auto& x) { x.Jump(); }); }, vy, kDt * (kSpeed / 3.5f),
       kDt * (kSpeed / 2.2f)},
      {"jump forward impulse", idle, [](Rig& r) { r.with([](auto& x) { x.Jump(); }); }, vz, kSpeed * 0.5f * kDt, 0},
      {"jump fires \"Jump\"", idle, [](Rig& r) { r.with([](auto& x) { x.Jump(); }); },
       [](Rig& r) { return double(r.anim().triggerCount("Jump")); }, 1, 0},
      {"jump schedules a re-arm", idle, [](Rig& r) { r.with([](auto& x) { x.Jump(); }); },
       [](Rig& r) { return double(r.component().isInvoking("OneTimeTrue")); }, 1, 0},

      // BoostJump()
      {"boost jump while unarmed",
       [](Rig& r) {
         idle(r);
         // Unarmed, the player's boost jump is refused and JumpCheck stays false, while the AI
         // runner jumps all the same.
         r.with([](auto& x) { x.Onetime = false; });
       },
       [](Rig& r) { r.with([](auto& x) { x.BoostJump(); }); },
       [](Rig& r) { return double(r.with([](auto& x) { return x.JumpCheck; })); }, 0, 1},
      {"boost jump up impulse at multiplier 2",
       [](Rig& r) {
         idle(r);
         // Only the player's lift scales with the multiplier: 0.02 * (100 / 12) * 2 is about 0.33,
         // against a fixed 0.02 * 50 = 1 for the AI runner.
         r.with([](auto& x) { x.multiplier = 2; });
       },
       [](Rig& r) { r.with([](auto& x) { x.BoostJump(); }); }, vy, kDt * (kSpeed / 12) * 2, kDt * (kSpeed * 0.5f)},
      {"boost jump forward impulse at multiplier 2",
       [](Rig& r) {
         idle(r);
         // Forward, the player gets 0.02 * 25 * 2 = 1 and the AI runner 0.02 * 100 = 2.
         r.with([](auto& x) { x.multiplier = 2; });
       },
       [](Rig& r) { r.with([](auto& x) { x.BoostJump(); }); }, vz, kDt * (kSpeed * 0.25f) * 2, kDt * 100},
      {"boost jump speed-up from level 2",
       [](Rig& r) {
         idle(r);
         // From level 2 the player gains 0.2 and the AI runner 0.1.
         setLevel(r, 2);
       },
       [](Rig& r) { r.with([](auto& x) { x.BoostJump(); }); }, moveSpeed, 2.2f, 2.1f},
      {"boost jump log line", idle, [](Rig& r) { r.with([](auto& x) { x.BoostJump(); }); },
       [](Rig&) { return double(engine::Log::count("BOOOSSSSSTSTT")); }, 1, 0},

      // LeftRightJump()
      {"wall hop keeps the velocity (AI) or zeroes it",
       [](Rig& r) {
         idle(r);
         // The upward speed of 1 shows whether the old velocity survives: the AI runner ends at 1
         // + 0.02 * 100 = 3, while the player starts from zero and ends at 0.02 * 50 = 1.
         r.body->setVelocity(Vec3(1, 1, 0));
       },
       [](Rig& r) { r.with([](auto& x) { x.LeftRightJump(); }); }, vy, kDt * (kSpeed * 0.5f), 1 + kDt * kSpeed},
      {"wall hop forward impulse", idle, [](Rig& r) { r.with([](auto& x) { x.LeftRightJump(); }); }, vz, kDt * kSpeed,
       0},

      // IncSpeed
      {"first speed-up: level", idle, [](Rig& r) { r.with([](auto& x) { x.IncSpeed(0.1f); }); }, moveSpeed, 2, 1.1f},
      {"first speed-up: multiplier", idle, [](Rig& r) { r.with([](auto& x) { x.IncSpeed(0.1f); }); }, multiplierOf, 1,
       1.1f},
      {"\"Move\" after a speed-up to 3.5",
       [](Rig& r) {
         idle(r);
         // 3.25 + 0.25 makes 3.5 for both, but the player's animator is given 4 and the AI
         // runner's the level itself.
         setLevel(r, 3.25f);
       },
       [](Rig& r) { r.with([](auto& x) { x.IncSpeed(0.25f); }); },
       [](Rig& r) { return double(r.anim().getFloat("Move")); }, 4, 3.5f},
      {"speed-up at the top", [](Rig& r) {
         idle(r);
         // At the top the multiplier must stay where setLevel put it: 3 for the player and 4 for
         // the AI runner.
         setLevel(r, 4);
       },
       [](Rig& r) { r.with([](auto& x) { x.IncSpeed(0.1f); }); }, multiplierOf, 3, 4},

      // Speed-up amounts
      {"slide speed-up",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         r.tw.panel("Slide", 12, 4);
         r.place(true, true);
         // Starting at level 2 matters because the player's first speed-up goes straight to 2
         // whatever the amount, which would hide the 0.1 and 0.05 compared here.
         setLevel(r, 2);
       },
       [](Rig& r) { r.step(); }, moveSpeed, 2.1f, 2.05f},
      {"a \"SliderBoost\" obstacle is a slide for the player only",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         r.tw.panel("SliderBoost", 12, 4);
         r.place(true, true);
         // The AI runner is expected to stay at exactly 2, since it does not take this obstacle as
         // a slide.
         setLevel(r, 2);
       },
       [](Rig& r) { r.step(); }, moveSpeed, 2.1f, 2},
      {"vault speed-up",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         r.tw.panel("MeshCollider", 13, 6);
         r.place(true, true);
         setLevel(r, 2);
       },
       [](Rig& r) { r.step(); }, moveSpeed, 2.1f, 2.05f},
      {"speed gate speed-up",
       [](Rig& r) {
         idle(r);
         setLevel(r, 2);
       },
       [](Rig& r) {
         // The gate is a bare object with this name, handed straight to the trigger handler, so no
         // collider or movement is involved.
         engine::SceneObject& gate = r.tw.world().createObject("billboard_mesh");
         r.component().onTriggerEntered(gate);
       },
       moveSpeed, 2.1f, 2.05f},

      // Slide group
      {"\"SliderBoost\" is a slide for the player only",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         r.tw.panel("SliderBoost", 12, 4);
         // The same fixture as in the speed-up row, but here the animation is observed: "Jump
         // Over" fires once for the player and not at all for the AI runner.
         r.place(true, true);
       },
       [](Rig& r) { r.step(); }, [](Rig& r) { return double(r.anim().triggerCount("Jump Over")); }, 1, 0},

      // In the air
      {"forward push in the air",
       [](Rig& r) {
         r.tw.roof(-20, 20, -5);  // 6 below: not grounded, the look-ahead ray finds it
         r.place(false, true);
         // Set by hand, so that the step takes its in-air path; the player's push is then 100 *
         // 0.02 = 2.
         r.anim().setBool("On Air", true);
       },
       [](Rig& r) { r.step(); }, [](Rig& r) { return double(r.body->pendingForce.z); }, kSpeed * kDt, 0},
      {"ledge assist while unarmed",
       [](Rig& r) {
         r.tw.roof(0.5f, 20, 0.3f);
         // The ground ends at z 0.4 and lies far below, while the higher roof begins at z 0.5, so
         // the runner hangs just in front of a ledge.
         r.tw.roof(-20, 0.4f, -10);
         r.place(false, true);
         r.anim().setBool("On Air", true);
         r.with([](auto& x) { x.Onetime = false; });
       },
       [](Rig& r) { r.step(); }, [](Rig&) { return double(engine::Log::count("IFElse")); }, 0, 1},

      // Climb top
      {"climb top with a far wall ahead",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         r.tw.wall(30, 50, -40);
         r.place(true, true);
         // The flag is set by hand to reach the top of a climb without climbing; the player is
         // then moved 0.5 forward and the AI runner stays at 0.
         r.with([](auto& x) { x.ClimbCheck = true; });
       },
       [](Rig& r) { r.step(); }, posZ, 0.5f, 0},

      // Side rays
      {"side kill zone",
       [](Rig& r) {
         r.tw.roof(-20, 20, -5);
         // Both kinds get a spawn point at z -15, so an AI runner still at 0 has ignored the kill
         // zone and not merely lacked a place to go.
         bothSpawns(r.tw);
         r.tw.sideWall(true, 0.5f, -5, 5, "Kill", -1, 6, &r.tw.world().createObject("Left"));
         r.place(false, true);
       },
       [](Rig& r) { r.step(); }, posZ, -15, 0},

      // Respawn
      {"spawn points", [](Rig& r) {
         bothSpawns(r.tw, Vec3(0, 1, 10), Vec3(0, 1, -10));
         idle(r);
       },
       [](Rig& r) { r.with([](auto& x) { x.FogCollide(); }); }, posZ, 10, -10},
      {"respawn clears the wall-run parameters",
       [](Rig& r) {
         bothSpawns(r.tw);
         idle(r);
         // Set after the setup and before the respawn, so the row sees whether FogCollide itself
         // clears it.
         r.anim().setBool("Wall Run L", true);
       },
       [](Rig& r) { r.with([](auto& x) { x.FogCollide(); }); },
       [](Rig& r) { return double(r.anim().getBool("Wall Run L")); }, 0, 1},

      // Finish
      {"finish counts a lost position",
       [](Rig& r) {
         idle(r);
         // The counter is static and shared by all the rigs, so it starts from 0 here whatever ran
         // before.
         game::GameManager::PositionsLost = 0;
       },
       [](Rig& r) {
         engine::SceneObject& line = r.tw.world().createObject("FinishLine");
         line.setLayer(14);
         r.component().onTriggerEntered(line);
       },
       [](Rig&) { return double(game::GameManager::PositionsLost); }, 0, 1},
      {"finish removes the AI component", idle,
       [](Rig& r) {
         engine::SceneObject& line = r.tw.world().createObject("FinishLine");
         line.setLayer(14);
         r.component().onTriggerEntered(line);
         // One frame is run so that the removal has been carried out before the components are
         // counted.
         r.tw.stepFrames(1);
       },
       [](Rig& r) {
         return double(r.isPlayer ? r.tw.world().findAll<Player>().size() : r.tw.world().findAll<Enemy>().size());
       },
       1, 0},

      // Late frame step
      {"extra pull while falling",
       [](Rig& r) {
         idle(r);
         // lateUpdate is called directly by the row, so a frame has to run first to give it a
         // duration; the player's pull is then -25 * 0.02 = -0.5.
         r.tw.stepFrames(1);  // sets the frame duration
         r.anim().setBool("On Air", true);
         r.with([](auto& x) {
           // Only the Player branch is compiled with this assignment, which leaves the AI runner's
           // type out of it.
           if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Player>) x.height = 100;
         });
       },
       [](Rig& r) { r.component().lateUpdate(); }, vy, -25 * kDt, 0},

      // Log lines
      {"nothing below logs \"Else\"", [](Rig& r) { r.place(false, true); }, [](Rig& r) { r.step(); },
       [](Rig&) { return double(engine::Log::count("Else")); }, 1, 0},
      {"vault logs its parent's name",
       [](Rig& r) {
         r.tw.roof(-20, 20);
         engine::SceneObject& parent = r.tw.world().createObject("VaultParent");
         // Built with box() so that the obstacle can be given a parent, whose name is what the
         // player's vault logs.
         r.tw.box("MeshCollider", Vec3(0, 1, 6), Vec3(4, 2, 0.1f), 13, true, &parent);
         r.place(true, true);
       },
       [](Rig& r) { r.step(); }, [](Rig&) { return double(engine::Log::count("VaultParent")); }, 1, 0},
  };
  return table;
}

TEST(RunnerDifferences, PlayerAndAiDifferWhereTheyShould) {
  for (const Row& row : rows()) {
    for (bool player : {true, false}) {
      // Each row and kind gets its own world, so velocity, flags and objects cannot leak from one
      // check into the next.
      Rig r(player);
      row.arrange(r);
      row.act(r);
      const double got = row.observe(r);
      const double want = player ? row.player : row.ai;
      // The margin covers the rounding between float results and double expectations; the message
      // names the row and the kind, since all the rows share this one line.
      EXPECT_NEAR(got, want, 1e-5) << row.aspect << " (" << (player ? "Player" : "Enemy") << ")";
    }
  }
  // Rows with a finish leave the static counter raised, so it is put back for other tests.
  game::GameManager::PositionsLost = 0;
}
}  // namespace
