// Which steps a component type takes part in is found when the type is registered, from the
// steps its class chain overrides; nothing a step does at run time changes it.
#include <gtest/gtest.h>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

using engine::TypeInfo;

namespace {
int updates = 0, fixeds = 0, lates = 0;

// Overrides update and calls the base step on the way (the base step must not drop the type).
struct CallsBase : engine::Component {
  void update() override {
    ++updates;
    Component::update();
  }
  void fixedUpdate() override {
    ++fixeds;
    Component::fixedUpdate();
  }
  static void reflect(engine::TypeBuilder<CallsBase>&) {}
};
// Inherits its steps from a game-side base that overrides them.
struct Derived : CallsBase {
  static void reflect(engine::TypeBuilder<Derived>&) {}
};
// Only a late step, and that one private.
struct PrivateLate : engine::Component {
  static void reflect(engine::TypeBuilder<PrivateLate>&) {}

 private:
  void lateUpdate() override { ++lates; }
};
struct NoSteps : engine::Component {
  static void reflect(engine::TypeBuilder<NoSteps>&) {}
};

TEST(StepOptIn, RegistrationNotesTheOverriddenSteps) {
  struct Case {
    const char* what;
    uint8_t steps;
    uint8_t expected;
  } cases[] = {
      {"overrides update and fixedUpdate", engine::registerType<CallsBase>("StepOptIn.CallsBase").steps,
       TypeInfo::kUpdate | TypeInfo::kFixedUpdate},
      {"inherits them from its base", engine::registerType<Derived>("StepOptIn.Derived").steps,
       TypeInfo::kUpdate | TypeInfo::kFixedUpdate},
      {"private late step", engine::registerType<PrivateLate>("StepOptIn.PrivateLate").steps, TypeInfo::kLateUpdate},
      {"no step", engine::registerType<NoSteps>("StepOptIn.NoSteps").steps, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(int(c.steps), int(c.expected)) << c.what;
}

TEST(StepOptIn, AnOverrideThatCallsTheBaseStepStaysInTheLoop) {
  engine::registerType<CallsBase>("StepOptIn.CallsBase");
  engine::registerType<Derived>("StepOptIn.Derived");
  engine::registerType<PrivateLate>("StepOptIn.PrivateLate");
  updates = fixeds = lates = 0;
  engine::World w;
  w.createObject("a").add<CallsBase>();
  w.createObject("b").add<Derived>();
  w.createObject("c").add<PrivateLate>();
  w.createObject("d").add<NoSteps>();
  for (int i = 0; i < 3; ++i) w.frame(0.02f);
  EXPECT_EQ(updates, 6);  // both components, every frame
  EXPECT_EQ(lates, 3);
  EXPECT_EQ(fixeds, 6);  // one physics step per 0.02 s frame, each
}
}  // namespace
