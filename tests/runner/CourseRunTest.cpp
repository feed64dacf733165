// A runner left to itself on a straight course of roofs with a slide obstacle, a gap and a
// climbable wall gets to the far end under physics alone, without falling into the fog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "racers/Enemy.h"
#include "runner/Player.h"
#include "support/TestWorld.h"

namespace {
using engine::Vec3;
using testsupport::RunnerSpec;
using testsupport::TestWorld;

/// A tuning that makes runners cross this course: ground speed about 6 units/s with the
/// physics' default friction; a 3-unit gap; a 3-high wall climbed (player) or jumped (AI).
struct Tuning {
  float speed = 600;
  float mass = 1;
  float drag = 1;
  float radius = 0.4f;
  float height = 2;
  float fixedDt = 0.02f;
};

float envOr(const char* name, float def) {
  const char* v = std::getenv(name);
  return v ? std::strtof(v, nullptr) : def;
}
// Overridable from the environment for tuning runs (RUNNER_SPEED=... ./test_runner).
Tuning tuning(float speed) {
  Tuning t;
  t.speed = envOr("RUNNER_SPEED", speed);
  t.mass = envOr("RUNNER_MASS", t.mass);
  t.drag = envOr("RUNNER_DRAG", t.drag);
  return t;
}

// Start roof with a slide obstacle, a 3-unit gap, a second roof, then a 3-high climbable
// block to the end. Spawn points at the start of each roof; fog far below.
struct StraightCourse {
  static constexpr float kEnd = 70;
  TestWorld tw;
  explicit StraightCourse(float fixedDt) : tw(fixedDt) {
    tw.roof(-5, 20, 0, 6, "Building_A");
    tw.panel("Slide", 12, 10);  // a trigger the runner slides through
    tw.roof(23, 45, 0, 6, "Building_B");
    tw.box("Building_Top", Vec3(0, 1, 57.5f), Vec3(6, 4, 25));  // face at z = 45, top at y = 3
    tw.fog(-20);
    auto& spawns = tw.respawnGroup();
    tw.spawnPoint(spawns, Vec3(0, 1, -3));
    tw.spawnPoint(spawns, Vec3(0, 1, 25));
    engine::SceneObject& ai = tw.world().createObject("Spawns");
    tw.world().createObject("S0", &ai).setPosition(Vec3(0, 1, -3));
    tw.world().createObject("S1", &ai).setPosition(Vec3(0, 1, 25));
  }
};

struct RunLog {
  float maxZ = -1e9f;
  int respawns = 0;
  bool climbed = false;
  bool slid = false;
  float endY = 0;
  float seconds = 0;
};

template <class T>
RunLog runCourse(const Tuning& t, float maxSeconds) {
  StraightCourse c(t.fixedDt);
  RunnerSpec s;
  s.speed = t.speed;
  s.mass = t.mass;
  s.drag = t.drag;
  s.radius = t.radius;
  s.height = t.height;
  auto r = c.tw.placeRunner<T>(s);
  c.tw.begin();
  RunLog log;
  float lastZ = 0;
  const int frames = int(maxSeconds / t.fixedDt);
  for (int i = 0; i < frames; ++i) {
    c.tw.stepFrames(1);
    const Vec3 p = r.root->position();
    if (p.z < lastZ - 5) ++log.respawns;
    lastZ = p.z;
    log.maxZ = std::max(log.maxZ, p.z);
    log.climbed |= r.runner->ClimbCheck;
    if (auto* a = r.anim()) log.slid |= a->triggerCount("Jump Over") > 0;
    log.seconds = (i + 1) * t.fixedDt;
    if (std::getenv("RUNNER_TRACE_STEPS") && i % 5 == 0)
      std::printf("t %.2f pos %.2f %.2f %.2f v %.2f %.2f %.2f armed %d jc %d climb %d onair %d\n", log.seconds, p.x, p.y,
                  p.z, r.body->velocity().x, r.body->velocity().y, r.body->velocity().z, r.runner->Onetime,
                  r.runner->JumpCheck, r.runner->ClimbCheck, r.onAir());
    if (p.z > StraightCourse::kEnd - 3) break;
  }
  log.endY = r.root->position().y;
  if (std::getenv("RUNNER_TRACE"))
    std::printf("maxZ %.2f respawns %d climbed %d slid %d endY %.2f t %.2f\n", log.maxZ, log.respawns, log.climbed,
                log.slid, log.endY, log.seconds);
  return log;
}

TEST(CourseRun, PlayerRunnerReachesTheFarEndOnItsOwn) {
  const RunLog log = runCourse<game::Player>(tuning(600), 20);
  EXPECT_GT(log.maxZ, StraightCourse::kEnd - 3);
  EXPECT_EQ(log.respawns, 0) << "it never fell into the fog";
  EXPECT_TRUE(log.slid);
  EXPECT_TRUE(log.climbed);
  EXPECT_GT(log.endY, 3) << "on top of the climbed block";
}
}  // namespace

namespace {
TEST(CourseRun, AiRunnerReachesTheFarEndOnItsOwn) {
  const RunLog log = runCourse<game::Enemy>(tuning(500), 25);
  EXPECT_GT(log.maxZ, StraightCourse::kEnd - 3);
  EXPECT_EQ(log.respawns, 0) << "it never fell into the fog";
  EXPECT_TRUE(log.climbed);
  EXPECT_GT(log.endY, 3) << "on top of the climbed block";
}
}  // namespace
