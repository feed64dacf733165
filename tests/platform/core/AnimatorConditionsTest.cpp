// Animator conditions are parsed once and remember their parameter: they must still follow
// parameters that appear later, and a reset that drops every parameter. Transitions are compiled
// (states as indices) at the first frame and again after a reset.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace {
using engine::AnimTransition;
using engine::Animator;

TEST(AnimatorConditions, FollowParametersMadeLaterAndResets) {
  engine::registerAnimTypes();
  engine::World w;
  auto a = std::make_unique<Animator>();
  a->defaultState = "Idle";
  a->transitions = {AnimTransition{"Idle", "Run", {"Speed>0.5", "!Stop"}},
                    AnimTransition{"Run", "Jump", {"Go"}},
                    AnimTransition{"Jump", "Land", {"StateTime>0.05", "Height==0"}},
                    AnimTransition{"*", "Idle", {"Back"}}};
  Animator& anim = static_cast<Animator&>(w.createObject("runner").attach(std::move(a)));
  auto frame = [&] {
    w.frame(0.02f);
    return anim.state();
  };

  EXPECT_EQ(frame(), "Idle");  // no parameter exists yet: "Speed" reads 0, "Stop" false
  anim.setFloat("Speed", 1);
  EXPECT_EQ(frame(), "Run");
  EXPECT_EQ(frame(), "Run");  // the trigger does not exist yet
  anim.setTrigger("Go");
  EXPECT_EQ(frame(), "Jump");
  EXPECT_EQ(frame(), "Jump");  // "Height" missing reads 0, but not 0.05 s in the state yet
  EXPECT_EQ(frame(), "Jump");
  anim.setFloat("Height", 2);
  EXPECT_EQ(frame(), "Jump");
  anim.setFloat("Height", 0);
  EXPECT_EQ(frame(), "Land");

  anim.reset();  // every parameter goes
  EXPECT_EQ(anim.state(), "Idle");
  EXPECT_EQ(frame(), "Idle");
  anim.setBool("Stop", true);
  anim.setFloat("Speed", 2);
  EXPECT_EQ(frame(), "Idle");
  anim.setBool("Stop", false);
  EXPECT_EQ(frame(), "Run");
  anim.setBool("Back", true);
  EXPECT_EQ(frame(), "Idle");
}

// States by index must choose as states by name did: the first transition in order, "*" from any
// state, never into the current state, a default state that no transition names.
TEST(AnimatorConditions, StatesByIndexChooseAsByName) {
  engine::registerAnimTypes();
  engine::World w;
  Animator& anim = w.createObject("runner").add<Animator>();
  anim.defaultState = "Start";  // named by no transition
  anim.triggers = {"Hop"};
  anim.transitions = {AnimTransition{"*", "Air", {"Hop"}},
                      AnimTransition{"Air", "Land", {"StateTime>0.03"}},
                      AnimTransition{"*", "Air", {"Hop"}},  // never into the current state
                      AnimTransition{"Land", "Start", {}}};
  anim.reset();
  auto frame = [&] {
    w.frame(0.02f);
    return anim.state();
  };
  EXPECT_EQ(frame(), "Start");
  anim.setTrigger("Hop");
  EXPECT_EQ(frame(), "Air");
  anim.setTrigger("Hop");  // Air to Air is no transition; the trigger is dropped at the frame's end
  EXPECT_EQ(frame(), "Air");
  EXPECT_EQ(frame(), "Land");  // 0.04 s in Air
  EXPECT_EQ(frame(), "Start");
  EXPECT_EQ(frame(), "Start");
  EXPECT_EQ(anim.triggerCount("Hop"), 2);

  anim.transitions = {AnimTransition{"Start", "Fly", {"!Grounded"}}};
  anim.reset();  // new transitions take effect with the reset
  EXPECT_EQ(frame(), "Fly");
}
}  // namespace
