// The lifecycle order and frame order of the engine on tiny scenes.
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestTypes.h"

using coretest::calls;
using coretest::Recorder;
using engine::SceneObject;
using engine::World;

namespace {
// The enabled flag is set before attach, because attaching to an active object runs create, and
// enable if switched on, at once. The object takes ownership; the returned reference is good until
// the component is freed.
Recorder& rec(SceneObject& o, const std::string& id, bool enabled = true) {
  auto c = std::make_unique<Recorder>();
  c->id = id;
  c->setEnabled(enabled);
  return static_cast<Recorder&>(o.attach(std::move(c)));
}
// Copies the list and empties it, so each check sees just the calls made since the one before.
std::vector<std::string> take() {
  auto c = calls();
  calls().clear();
  return c;
}
using Seq = std::vector<std::string>;

TEST(Lifecycle, CallSequencesOfOneFrame) {
  coretest::registerTestTypes();
  // One scene: setup builds it in a fresh world, atSetup is what building it calls, and firstFrame
  // is what the next frame calls.
  struct Case {
    const char* name;
    std::function<void(World&)> setup;
    Seq atSetup, firstFrame;
  };
  const std::vector<Case> cases = {
      {"active object", [](World& w) { rec(w.createObject("a"), "a"); },
       {"a.create", "a.enable"}, {"a.start", "a.fixed", "a.update", "a.late"}},
      {"switched-off component: created, then waits", [](World& w) { rec(w.createObject("a"), "a", false); },
       {"a.create"}, {}},
      {"inactive object: nothing at all",
       [](World& w) {
         auto& o = w.createObject("a");
         o.setActive(false);
         rec(o, "a");
       },
       {}, {}},
      {"child of an inactive parent",
       [](World& w) {
         auto& p = w.createObject("p");
         p.setActive(false);
         rec(w.createObject("c", &p), "c");
       },
       {}, {}},
      {"two components keep creation order",
       [](World& w) {
         auto& o = w.createObject("o");
         rec(o, "x");
         rec(o, "y");
       },
       {"x.create", "x.enable", "y.create", "y.enable"},
       {"x.start", "y.start", "x.fixed", "y.fixed", "x.update", "y.update", "x.late", "y.late"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // The list outlives each world, so calls noted by an earlier case must not count towards this
    // one.
    calls().clear();
    c.setup(w);
    EXPECT_EQ(take(), c.atSetup);
    w.frame(0.02f);  // exactly one physics step
    EXPECT_EQ(take(), c.firstFrame);
  }
}

// Walks one component from inactive and switched off to running. Activating its object brings
// create, switching it on brings enable, and start waits for the next frame, ahead of the first
// steps.
TEST(Lifecycle, ActivatedLaterAndSwitchedOnLater) {
  coretest::registerTestTypes();
  World w;
  auto& o = w.createObject("a");
  o.setActive(false);
  Recorder& r = rec(o, "a", false);
  calls().clear();
  w.frame(0.02f);
  o.setActive(true);  // created now, still switched off
  EXPECT_EQ(take(), (Seq{"a.create"}));
  w.frame(0.02f);
  EXPECT_EQ(take(), Seq{});
  r.setEnabled(true);
  EXPECT_EQ(take(), (Seq{"a.enable"}));
  w.frame(0.02f);
  EXPECT_EQ(take(), (Seq{"a.start", "a.fixed", "a.update", "a.late"}));
  // Both calls come at once, between frames, so the pair shows even though the component ends up
  // as it was.
  r.setEnabled(false);
  r.setEnabled(true);
  w.frame(0.02f);  // start runs only once
  EXPECT_EQ(take(), (Seq{"a.disable", "a.enable", "a.fixed", "a.update", "a.late"}));
  o.setActive(false);
  EXPECT_EQ(take(), (Seq{"a.disable"}));
}

TEST(Lifecycle, RemovalTakesEffectAtTheEndOfTheFrame) {
  coretest::registerTestTypes();
  World w;
  auto& parent = w.createObject("p");
  auto& child = w.createObject("c", &parent);
  rec(child, "c");
  engine::ObjectRef ref = &child;
  w.frame(0.02f);
  calls().clear();

  // Removed during a frame step of another component: still a child until the frame ends.
  struct Remover : engine::Component {
    SceneObject* victim = nullptr;
    size_t childrenSeen = 0;
    bool aliveSeen = false;
    engine::ObjectRef ref;
    void update() override {
      if (!victim) return;
      engine::world().destroy(*victim);
      childrenSeen = victim->parent()->childCount();
      aliveSeen = ref.alive();
      // Cleared so that a later update neither removes the object twice nor touches it after it
      // was freed.
      victim = nullptr;
    }
    static void reflect(engine::TypeBuilder<Remover>&) {}
  };
  engine::registerType<Remover>("Remover");
  auto& killer = w.createObject("k").add<Remover>();
  killer.victim = &child;
  killer.ref = ref;
  w.frame(0.02f);
  EXPECT_EQ(killer.childrenSeen, 1u);
  EXPECT_TRUE(killer.aliveSeen);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(parent.childCount(), 0u);
  const auto seq = take();
  // Stops the test here if nothing was noted, since back() on an empty vector is undefined.
  ASSERT_FALSE(seq.empty());
  EXPECT_EQ(seq.back(), "c.destroy");
  EXPECT_EQ(seq[seq.size() - 2], "c.disable");
}

TEST(Lifecycle, RemovedComponentStopsAtOnceAndLeavesFinds) {
  coretest::registerTestTypes();
  World w;
  auto& o = w.createObject("o");
  Recorder& r = rec(o, "r");
  engine::CompRef<Recorder> ref = &r;
  w.frame(0.02f);
  // Due after 0.01 s, so the frame of 0.02 s below would run it if removing the component did not
  // cancel it.
  r.invoke("Ping", 0.01f);
  calls().clear();
  w.destroy(r);
  // Finds drop the component right away, while its memory stays until the frame ends; the
  // reference below follows the memory.
  EXPECT_TRUE(w.findAll<Recorder>().empty());
  EXPECT_TRUE(ref.alive());  // freed at the end of the frame
  w.frame(0.02f);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(take(), (Seq{"r.disable", "r.destroy"}));  // no steps, no delayed call
  EXPECT_EQ(o.components().size(), 0u);
}

TEST(Lifecycle, FindsByNameTagKindPathAndIndex) {
  coretest::registerTestTypes();
  World w;
  auto& a = w.createObject("A");
  auto& b = w.createObject("B", &a);
  auto& c = w.createObject("C", &b);
  c.setTag("Respawn");
  // Shares its name and tag with the active C but is switched off, so the finds by name, tag and
  // kind must pass it by. Walking children by index still counts it.
  auto& hidden = w.createObject("C", &a);
  hidden.setTag("Respawn");
  hidden.setActive(false);
  rec(c, "c");
  rec(hidden, "h");
  EXPECT_EQ(w.find("C"), &c);
  EXPECT_EQ(w.findAllWithTag("Respawn"), (std::vector<SceneObject*>{&c}));
  EXPECT_EQ(w.findAll<Recorder>().size(), 1u);
  EXPECT_EQ(w.findPath("A/B/C"), &c);
  EXPECT_EQ(a.findChild("B/C"), &c);
  EXPECT_EQ(a.child(1), &hidden);
  // A has two children, so index 2 is past the end and gives null.
  EXPECT_EQ(a.child(2), nullptr);
  EXPECT_EQ(c.path(), "A/B/C");
}

TEST(Lifecycle, TransformsComposeThroughParents) {
  World w;
  auto& p = w.createObject("p");
  p.setLocalPosition({10, 0, 0});
  // A turn of 90 degrees about Y carries the parent's +Z to world +X, so the child's (0, 0, 1)
  // lands at 10 + 1 = 11 on X and 0 on Z.
  p.setLocalRotation(engine::quatFromEulerDegrees({0, 90, 0}));
  auto& c = w.createObject("c", &p);
  c.setLocalPosition({0, 0, 1});  // one unit along the parent's forward
  EXPECT_NEAR(c.position().x, 11, 1e-5);
  EXPECT_NEAR(c.position().z, 0, 1e-5);
  // Sets the place in world space whatever the parent's pose; the child's rotation stays, so its
  // forward is still +X.
  c.setPosition({0, 5, 0});
  EXPECT_NEAR(c.position().y, 5, 1e-5);
  EXPECT_NEAR(c.forward().x, 1, 1e-5);
  c.translateSelf({0, 0, 2});  // along its own forward (+X in world)
  EXPECT_NEAR(c.position().x, 2, 1e-5);
}
}  // namespace
