// The game clock: time scale, fixed steps, delayed and repeating calls by name, routines.
#include <gtest/gtest.h>

#include "CoreTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

using coretest::Recorder;
using engine::World;

namespace {
// r points to a component owned by w, so it is usable only while both live. SetUp runs one frame
// of zero length so that start has run before a test begins, then empties the shared call list.
struct Clocked : ::testing::Test {
  World w;
  Recorder* r = nullptr;
  void SetUp() override {
    coretest::registerTestTypes();
    r = &w.createObject("o").add<Recorder>();
    w.frame(0);  // setup
    coretest::calls().clear();
  }
  // Rounds to the nearest whole number of frames: run(0.49) at 60 fps gives 29.4, so 29 frames or
  // about 0.483 s. The seconds are unscaled; the clock applies its time scale to each frame.
  void run(double seconds, float fps = 60) {
    for (int i = 0; i < int(seconds * fps + 0.5); ++i) w.frame(1.f / fps);
  }
};

TEST_F(Clocked, FixedStepsFollowScaledTime) {
  struct Counter : engine::Component {
    int fixed = 0, frames = 0;
    float lastFrameDt = -1;
    void fixedUpdate() override { ++fixed; }
    void update() override {
      ++frames;
      lastFrameDt = engine::world().clock().deltaTime();
    }
    static void reflect(engine::TypeBuilder<Counter>&) {}
  };
  engine::registerType<Counter>("Counter");
  auto& c = w.createObject("c").add<Counter>();
  run(1.0);
  EXPECT_EQ(c.fixed, 50);  // 1 s of 0.02 s steps
  w.clock().setTimeScale(0);
  const double t = w.clock().time();
  run(1.0);
  EXPECT_EQ(c.fixed, 50);  // physics stands still
  EXPECT_EQ(c.frames, 120);  // frame steps go on
  EXPECT_EQ(c.lastFrameDt, 0.f);
  EXPECT_EQ(w.clock().time(), t);
  // Half a second of frames at scale 2 is one second of game time, so 50 more steps of 0.02 s.
  w.clock().setTimeScale(2);
  run(0.5);
  EXPECT_EQ(c.fixed, 100);
}

TEST_F(Clocked, DelayedCallsRunOnceAtTheirTime) {
  r->invoke("Ping", 0.5f);
  run(0.49);
  EXPECT_EQ(r->counter, 0);
  run(0.05);
  EXPECT_EQ(r->counter, 1);
  run(1);
  EXPECT_EQ(r->counter, 1);
}

TEST_F(Clocked, RepeatingCallsAndCancelByName) {
  r->invokeRepeating("Ping", 0, 0.5f);
  w.frame(1.f / 60);
  EXPECT_EQ(r->counter, 1);  // delay 0: the first run comes at once
  run(1.0);
  EXPECT_EQ(r->counter, 3);  // 0, 0.5, 1.0
  EXPECT_TRUE(r->isInvoking("Ping"));
  r->cancelInvoke("Ping");
  run(2);
  EXPECT_EQ(r->counter, 3);
  EXPECT_FALSE(r->isInvoking("Ping"));
}

TEST_F(Clocked, DelayedCallsStandStillAtTimeScaleZero) {
  r->invoke("Ping", 0.1f);
  w.clock().setTimeScale(0);
  run(5);
  EXPECT_EQ(r->counter, 0);
  w.clock().setTimeScale(1);
  run(0.2);
  EXPECT_EQ(r->counter, 1);
}

TEST_F(Clocked, UnknownMethodIsRefusedWithALogLine) {
  // The log is shared between tests, so it is emptied first; the single line counted below is then
  // this refusal.
  engine::Log::clear();
  r->invoke("NoSuchMethod", 0.1f);
  EXPECT_EQ(w.clock().pendingCalls(), 0u);
  EXPECT_EQ(engine::Log::tail().size(), 1u);
}

// The vector is held by reference while the routine is suspended, so it must outlive the last step
// that runs. Each entry is the clock's time when a step ran.
engine::Routine steps(std::vector<double>& at) {
  at.push_back(engine::world().clock().time());
  co_await engine::WaitSeconds{0.5f};
  at.push_back(engine::world().clock().time());
  co_await engine::WaitSeconds{0.7f};
  at.push_back(engine::world().clock().time());
}

TEST_F(Clocked, RoutinesWaitInScaledTime) {
  std::vector<double> at;
  r->startRoutine(steps(at));
  ASSERT_EQ(at.size(), 1u);  // first step at once
  run(0.45);
  EXPECT_EQ(at.size(), 1u);
  w.clock().setTimeScale(0);
  run(3);
  EXPECT_EQ(at.size(), 1u);
  w.clock().setTimeScale(1);
  run(0.1);
  ASSERT_EQ(at.size(), 2u);
  // A routine resumes on a frame, so a wait may run over by up to one frame; the tiny extra term
  // allows for rounding.
  EXPECT_NEAR(at[1] - at[0], 0.5, 1.0 / 60 + 1e-6);
  run(1);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[2] - at[1], 0.7, 1.0 / 60 + 1e-6);
}

TEST_F(Clocked, RoutinesEndWithTheirComponent) {
  std::vector<double> at;
  r->startRoutine(steps(at));
  w.destroy(*r);
  run(2);
  EXPECT_EQ(at.size(), 1u);
}
}  // namespace
