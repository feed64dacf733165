// The presentation registry: the engine draws and binds only what the game registered.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"

namespace {
using namespace engine;

struct Registry : ::testing::Test {
  Presentation p;
  World w;
  Look patterned(Pattern pat) {
    Look l;
    l.pattern = pat;
    return l;
  }
};

TEST_F(Registry, FirstMatchingLookRuleWins) {
  p.addLook({LookRule::Match::Name, "Gate", -1, patterned(Pattern::Checker)});
  p.addLook({LookRule::Match::NamePrefix, "Tower", -1, patterned(Pattern::Windows)});
  p.addLook({LookRule::Match::Layer, "", 5, patterned(Pattern::Stripes)});
  struct Case {
    const char* name;
    int layer;
    Pattern want;
  } cases[] = {
      {"Gate", 5, Pattern::Checker},        // the name rule comes first
      {"Gate 1", 0, Pattern::None},         // exact names only
      {"TOWER_2", 5, Pattern::Windows},     // prefixes ignore ASCII case, before the layer rule
      {"tow", 0, Pattern::None},            // shorter than the prefix
      {"Wall", 5, Pattern::Stripes},
      {"Wall", 6, Pattern::None},           // the default look
      {"\xC4\xB0Tower", 0, Pattern::None},  // a non-ASCII first letter is no match
  };
  for (const Case& c : cases) {
    SceneObject& o = w.createObject(c.name);
    o.setLayer(c.layer);
    EXPECT_EQ(p.lookOf(o).pattern, c.want) << c.name << " on layer " << c.layer;
  }
}

TEST_F(Registry, ShadowRaysPassOnlyLayersSoMarked) {
  EXPECT_EQ(p.shadowRayLayers(), ~0u);
  Look pass;
  pass.shadowsPass = true;
  p.addLook({LookRule::Match::Layer, "", 14, pass});
  p.addLook({LookRule::Match::Name, "Cloud", -1, pass});  // a name rule leaves the layers alone
  p.addLook({LookRule::Match::Layer, "", 40, pass});      // out of range: ignored
  EXPECT_EQ(p.shadowRayLayers(), ~(1u << 14));
}

TEST_F(Registry, PoseSetsByControllerWithAFallback) {
  Animator& a = w.createObject("Model").add<Animator>();
  a.controller = "walker";
  EXPECT_EQ(p.posesOf(a), nullptr) << "no pose set: not a humanoid";
  PoseSet any, walker;
  any.bonePrefix = "any:";
  walker.bonePrefix = "walker:";
  p.setPoses("", any);
  EXPECT_EQ(p.posesOf(a)->bonePrefix, "any:");
  p.setPoses("walker", walker);
  EXPECT_EQ(p.posesOf(a)->bonePrefix, "walker:");
  walker.bonePrefix = "again:";
  p.setPoses("walker", walker);  // replaces
  EXPECT_EQ(p.posesOf(a)->bonePrefix, "again:");
}

TEST_F(Registry, SpriteSwapsAndHostMethods) {
  Animator& a = w.createObject("Box").add<Animator>();
  a.bools = {"open"};
  a.reset();
  p.addSpriteSwap({"box", "open", "box_open"});
  const std::string box = "box", other = "other";
  EXPECT_EQ(p.spriteShown(box, &a), "box");
  EXPECT_EQ(p.spriteShown(box, nullptr), "box");
  a.setBool("open", true);
  EXPECT_EQ(p.spriteShown(box, &a), "box_open");
  EXPECT_EQ(p.spriteShown(other, &a), "other");

  HostStandIn k;
  EXPECT_FALSE(p.hostMethod("pause", k));
  p.addHostMethod("pause", HostStandIn::Interstitial);
  EXPECT_TRUE(p.hostMethod("pause", k));
  p.clear();
  EXPECT_FALSE(p.hostMethod("pause", k));
}
}  // namespace
