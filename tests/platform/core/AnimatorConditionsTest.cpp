// Animator conditions are parsed once and remember their parameter: they must still follow
// parameters that appear later, and a reset that drops every parameter.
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
}  // namespace
