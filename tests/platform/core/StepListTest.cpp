// The frame loops pass by components whose type has no step of that kind, and walk routine
// holders only: the order of calls must stay the order of creation, whatever joins on the way.
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestTypes.h"
#include "platform/core/Routine.h"

using coretest::calls;
using coretest::Recorder;
using engine::SceneObject;
using engine::World;

namespace {
std::vector<std::string> take() {
  auto c = calls();
  calls().clear();
  return c;
}

// Has only an update step; the others are the base no-ops.
struct UpdateOnly : engine::Component {
  std::string id;
  std::function<void()> onUpdate;
  void update() override {
    calls().push_back(id + ".update");
    if (onUpdate) onUpdate();
  }
};
// No step of its own at all.
struct Plain : engine::Component {};

Recorder& rec(SceneObject& o, const std::string& id) {
  auto c = std::make_unique<Recorder>();
  c->id = id;
  return static_cast<Recorder&>(o.attach(std::move(c)));
}
UpdateOnly& upd(SceneObject& o, const std::string& id) {
  auto c = std::make_unique<UpdateOnly>();
  c->id = id;
  return static_cast<UpdateOnly&>(o.attach(std::move(c)));
}

TEST(StepLists, CreationOrderHoldsAcrossTypesActivationAndNewComponents) {
  coretest::registerTestTypes();
  World w;
  w.createObject("plain").attach(std::make_unique<Plain>());
  rec(w.createObject("a"), "a");
  UpdateOnly& u = upd(w.createObject("u"), "u");
  SceneObject& hidden = w.createObject("hidden");
  hidden.setActive(false);
  UpdateOnly& later = upd(hidden, "later");  // same type as u: its steps are not known from u
  rec(w.createObject("b"), "b");
  take();
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update", "u.update",
                                              "b.update", "a.late", "b.late"}));

  // Shown again: it takes its place between u and b. A component made during update runs from
  // the next frame on, after everything made before it.
  hidden.setActive(true);
  u.onUpdate = [&] {
    u.onUpdate = nullptr;
    rec(w.createObject("c"), "c");
  };
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"a.fixed", "b.fixed", "a.update", "u.update", "c.create", "c.enable",
                                              "later.update", "b.update", "a.late", "b.late"}));
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.start", "a.fixed", "b.fixed", "c.fixed", "a.update", "u.update",
                                              "later.update", "b.update", "c.update", "a.late", "b.late", "c.late"}));

  // Removed ones leave the loops; the rest keep their order.
  w.destroy(later);
  w.destroy(*w.find("a"));
  w.frame(0.02f);
  take();
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"b.fixed", "c.fixed", "u.update", "b.update", "c.update", "b.late",
                                              "c.late"}));
}

engine::Routine ticks(std::string id, int n, std::function<void()> between = nullptr) {
  for (int i = 0; i < n; ++i) {
    calls().push_back(id + ".tick");
    if (between) between();
    co_await engine::WaitSeconds{0};
  }
}

TEST(StepLists, RoutinesJoiningDuringAPassRunAsInAWalkOverEveryComponent) {
  coretest::registerTestTypes();
  World w;
  Recorder& first = rec(w.createObject("first"), "first");
  Recorder& mid = rec(w.createObject("mid"), "mid");
  Recorder& last = rec(w.createObject("last"), "last");
  w.frame(0.02f);
  take();
  // During mid's pass: a routine on the earlier component waits for the next pass, one on the later
  // component runs again in this pass.
  int midTicks = 0;
  mid.startRoutine(ticks("mid", 2, [&] {
    if (++midTicks != 2) return;
    first.startRoutine(ticks("first", 2));
    last.startRoutine(ticks("last", 2));
  }));
  EXPECT_EQ(take(), (std::vector<std::string>{"mid.tick"}));
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"first.fixed", "mid.fixed", "last.fixed", "mid.tick", "first.tick",
                                              "last.tick", "last.tick", "first.update", "mid.update", "last.update",
                                              "first.late", "mid.late", "last.late"}));
  w.frame(0.02f);
  EXPECT_EQ(take(), (std::vector<std::string>{"first.fixed", "mid.fixed", "last.fixed", "first.tick", "first.update",
                                              "mid.update", "last.update", "first.late", "mid.late", "last.late"}));
}
}  // namespace
