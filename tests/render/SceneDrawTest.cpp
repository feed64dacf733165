// What the renderer takes from the scene: poses, particles, the scene walk and collider looks.
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/gfx/Presentation.h"
#include "platform/render/HumanoidPose.h"
#include "platform/render/Particles.h"
#include "platform/render/SceneGather.h"
#include "platform/ui/Widgets.h"

namespace {
using namespace engine;

struct SceneFixture : ::testing::Test {
  World world;
  SceneFixture() {
    game::registerAllTypes();
    game::registerPresentation();
    world.addSystem(std::make_unique<PhysicsWorld>());
  }
  void load(const std::string& text) { SceneLoader(world).loadSceneJson(text, "test.json"); }
};

TEST(HumanoidPose, BoneNamesAndPoseChoice) {
  const std::string rig = "mixamorig:";
  EXPECT_EQ(boneFromName("mixamorig:LeftHand", rig), Bone::LeftHand);
  EXPECT_EQ(boneFromName("mixamorig:Hips", rig), Bone::Hips);
  EXPECT_EQ(boneFromName("mixamorig:Left", rig), Bone::None);
  EXPECT_EQ(boneFromName("LeftHand", rig), Bone::None);
  EXPECT_EQ(boneFromName("mixamorig:LeftHand 1", rig), Bone::None);
  EXPECT_EQ(boneFromName("LeftHand", ""), Bone::LeftHand) << "a rig without a prefix";
  EXPECT_EQ(boneFromName("mixamorig:", rig), Bone::None);

  World w;
  game::registerAllTypes();
  game::registerPresentation();
  Animator& a = w.createObject("Model").add<Animator>();
  a.controller = "runner";
  ASSERT_NE(presentation().posesOf(a), nullptr) << "the game registers the runner's rig";
  const PoseSet& set = *presentation().posesOf(a);
  a.defaultState = "Run";
  a.reset();
  EXPECT_EQ(poseKindFor(a, set), PoseKind::Run);
  // A state name the pose set does not know falls back to the parameters.
  a.defaultState = "Custom";
  a.reset();
  EXPECT_EQ(poseKindFor(a, set), PoseKind::Idle);
  a.setFloat("Move", 2);
  EXPECT_EQ(poseKindFor(a, set), PoseKind::Run);
  a.setBool("On Air", true);
  EXPECT_EQ(poseKindFor(a, set), PoseKind::Air);
  a.setBool("Wall Run R", true);
  EXPECT_EQ(poseKindFor(a, set), PoseKind::WallRunRight);
  a.setBool("Climb", true);
  EXPECT_EQ(poseKindFor(a, set), PoseKind::Climb);

  // A body dropping fast under a figure that its controller still shows on its feet: the air
  // pose; what the controller shows off its feet (a climb, a wall run, a jump) stays.
  struct SinkCase {
    const char* state;
    float sink;
    PoseKind shown;
  };
  for (const SinkCase& c : {SinkCase{"Run", 5, PoseKind::Air}, SinkCase{"Run", 1, PoseKind::Run},
                            SinkCase{"Run", -5, PoseKind::Run}, SinkCase{"JumpOver", 5, PoseKind::Air},
                            SinkCase{"Idle", 5, PoseKind::Air}, SinkCase{"Climb", 5, PoseKind::Climb},
                            SinkCase{"WallRunL", 5, PoseKind::WallRunLeft}, SinkCase{"Jump", 5, PoseKind::Jump}}) {
    a.defaultState = c.state;
    a.reset();
    EXPECT_EQ(int(poseKindFor(a, set, c.sink)), int(c.shown)) << c.state << " sinking at " << c.sink;
  }
}

TEST(HumanoidPose, RunCycleSwingsTheLegsInTurn) {
  // Forward swing of the left thigh: where its hanging axis points along +Z.
  auto leftFoot = [](float t) { return (computePose(PoseKind::Run, t, 2, 0, 0)[Bone::LeftUpLeg] * Vec3(0, -1, 0)).z; };
  auto rightFoot = [](float t) { return (computePose(PoseKind::Run, t, 2, 0, 0)[Bone::RightUpLeg] * Vec3(0, -1, 0)).z; };
  const float quarter = 1.f / (4 * (1.4f + 0.3f * 2));
  EXPECT_GT(leftFoot(quarter), 0.3f);
  EXPECT_LT(rightFoot(quarter), 0.f);
  EXPECT_LT(leftFoot(3 * quarter), 0.f);
  // Faster "Move" means a faster cycle: the same phase comes earlier.
  EXPECT_NE(leftFoot(quarter), (computePose(PoseKind::Run, quarter, 6, 0, 0)[Bone::LeftUpLeg] * Vec3(0, -1, 0)).z);
  // Climbing raises both arms above the shoulders.
  const Pose c = computePose(PoseKind::Climb, 0.1f, 0, 0, 0);
  EXPECT_GT((c[Bone::LeftArm] * Vec3(0, -1, 0)).y, 0.5f);
  EXPECT_GT((c[Bone::RightArm] * Vec3(0, -1, 0)).y, 0.5f);
}

TEST(Particles, BurstPerPlayLoopsOnlyWhileTheClockRuns) {
  World w;
  game::registerAllTypes();
  game::registerPresentation();
  ParticleEffect& burst = w.createObject("Win").add<ParticleEffect>();
  burst.kind = "burst";
  burst.count = 30;
  burst.duration = 2;
  ParticleEffect& dust = w.createObject("Dust").add<ParticleEffect>();
  dust.kind = "dust";
  dust.looping = true;
  dust.count = 20;
  dust.duration = 1;

  ParticleSimulator sim;
  std::vector<Particle> out;
  auto frame = [&](bool clock) {
    out.clear();
    sim.touch(burst, Vec3(0), Vec3(0, 0, 1));
    sim.touch(dust, Vec3(5, 0, 0), Vec3(0, 0, 1));
    sim.step(0.05f, clock, out);
    return out.size();
  };
  EXPECT_EQ(frame(true), 0u);  // nothing plays yet
  burst.play();
  EXPECT_EQ(frame(false), 30u);  // a burst moves even with the clock stopped
  EXPECT_EQ(frame(false), 30u);  // one burst per play, not per frame
  dust.play();
  EXPECT_EQ(frame(false), 30u);  // a looping effect emits only while the clock runs
  size_t n = 0;
  for (int i = 0; i < 10; ++i) n = frame(true);
  EXPECT_GT(n, 30u);
  for (const Particle& p : out) {
    EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.size));
    EXPECT_GE(p.color.w, 0.f);
  }
  // An effect no longer fed (its object gone) drops its pool.
  out.clear();
  sim.step(0.05f, true, out);
  EXPECT_EQ(sim.poolCount(), 0u);
}

TEST(Particles, ConfettiRainsDownForItsDurationWhileTheClockStandsStill) {
  World w;
  game::registerAllTypes();
  ParticleEffect& win = w.createObject("Win").add<ParticleEffect>();
  win.kind = "confetti";
  win.count = 40;
  win.duration = 2;
  ParticleSimulator sim;
  std::vector<Particle> out;
  const Vec3 at(0, 5, 0);
  auto second = [&]() {  // one second of real time in 20 frames, the game's clock stopped
    for (int i = 0; i < 20; ++i) {
      out.clear();
      sim.touch(win, at, Vec3(0, 0, 1));
      sim.step(0.05f, false, out);
    }
    return out;
  };
  win.play();
  const size_t afterOne = second().size();
  EXPECT_GT(afterOne, 40u);  // the pop and then a shower: more falls while the clock stands
  const std::vector<Particle> later = second();
  EXPECT_GT(later.size(), afterOne / 2);
  // The shower comes down: after two seconds most of it hangs below the effect, across a wide patch.
  size_t below = 0;
  float minX = 1e9f, maxX = -1e9f;
  for (const Particle& p : later) {
    below += p.pos.y < at.y;
    minX = std::min(minX, p.pos.x), maxX = std::max(maxX, p.pos.x);
  }
  EXPECT_GT(below, later.size() / 2);
  EXPECT_GT(maxX - minX, 4.f);
  // Its duration over, it stops: within a few seconds nothing is left.
  for (int i = 0; i < 4; ++i) second();  // the last flakes, started at 2 s, live up to 4.2 s
  EXPECT_TRUE(second().empty());
}

TEST_F(SceneFixture, GatherDrawsShapesCollidersAndPosesWithoutTouchingTheScene) {
  load(R"({"objects": [
    {"name": "Env", "components": [{"type": "Environment", "fogEnd": 200}]},
    {"name": "Building_1", "position": [0, -5, 0], "components": [{"type": "BoxCollider", "size": [10, 10, 40]}]},
    {"name": "Kill", "components": [{"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true}]},
    {"name": "VerticalFog", "position": [0, -40, 0], "components": [{"type": "BoxCollider", "size": [100, 10, 100], "isTrigger": true}]},
    {"name": "Crate", "components": [{"type": "Shape", "mesh": "capsule", "size": [1, 3, 1], "color": [1, 0, 0, 1]},
                                     {"type": "BoxCollider"}]},
    {"name": "Ghost", "components": [{"type": "Shape", "color": [1, 1, 1, 0.5]}]},
    {"name": "Off", "active": false, "components": [{"type": "Shape"}]},
    {"name": "Model", "components": [{"type": "Animator", "defaultState": "Climb"}], "children": [
      {"name": "mixamorig:Hips", "position": [0, 1, 0], "children": [
        {"name": "mixamorig:Spine", "children": [{"name": "mixamorig:Spine1", "children": [{"name": "mixamorig:Spine2", "children": [
          {"name": "mixamorig:LeftShoulder", "children": [{"name": "mixamorig:LeftArm", "position": [-0.2, 0, 0], "children": [
            {"name": "mixamorig:LeftForeArm", "position": [0, -0.3, 0], "children": [
              {"name": "mixamorig:LeftHand", "position": [0, -0.3, 0], "components": [{"type": "Shape", "mesh": "sphere"}]}]}]}]}]}]}]}]}]},
    {"name": "Far", "position": [0, 2, -10], "components": [{"type": "Camera", "depth": 2}]},
    {"name": "Near", "position": [0, 2, -5], "components": [{"type": "Camera", "depth": -1}]}
  ]})");
  world.frame(0.016f);
  SceneObject* hand = world.findPath("Model/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/"
                                     "mixamorig:LeftShoulder/mixamorig:LeftArm/mixamorig:LeftForeArm/mixamorig:LeftHand");
  ASSERT_NE(hand, nullptr);
  const Vec3 restHand = hand->position();

  presentation().setBackdrop({});  // the city around the buildings has tests of its own
  SceneGather g;
  DrawList l;
  g.gather(world, 0.016f, l);
  // Building collider, the capsule (one instance) and the posed hand; the plain trigger and
  // the inactive object draw nothing; the translucent shape and the fog layer are blended.
  EXPECT_EQ(l.opaque[int(MeshId::Box)].size(), 1u);
  EXPECT_EQ(l.opaque[int(MeshId::Capsule)].size(), 1u);
  EXPECT_EQ(l.opaque[int(MeshId::Sphere)].size(), 1u);
  for (MeshId id : {MeshId::Cylinder, MeshId::Plane, MeshId::Disc}) EXPECT_TRUE(l.opaque[int(id)].empty()) << int(id);
  EXPECT_EQ(l.transparent[int(MeshId::Box)].size(), 1u);
  EXPECT_EQ(l.transparent[int(MeshId::Plane)].size(), 1u);
  EXPECT_TRUE(l.haveFogPlane);
  EXPECT_FLOAT_EQ(l.fogPlaneY, -35.f);
  EXPECT_FLOAT_EQ(l.env.fogEnd, 200.f);
  ASSERT_EQ(l.cameras.size(), 2u);
  EXPECT_EQ(l.cameras[0].depth, -1);
  EXPECT_EQ(l.cameras[1].depth, 2);

  // The climbing pose lifts the hand above the shoulder in the drawing only.
  const Instance* handDraw = nullptr;
  for (const Instance& i : l.opaque[int(MeshId::Sphere)])
    if (i.model[3].y > 1.2f) handDraw = &i;
  ASSERT_NE(handDraw, nullptr) << "the posed hand should be drawn above the shoulder";
  EXPECT_GT(handDraw->model[3].y, restHand.y + 0.5f);
  EXPECT_EQ(hand->position(), restHand);
}

TEST(ColliderLook, CourseVocabularyPicksTheLook) {
  World w;
  game::registerAllTypes();
  game::registerPresentation();
  struct Case {
    const char* name;
    int layer;
    Pattern pattern;
    bool seeThrough;
  } cases[] = {{"Building (3)", 0, Pattern::Windows, false}, {"building_12", 0, Pattern::Windows, false},
               {"Grilling", 0, Pattern::Stripes, false},     {"Slide", 12, Pattern::Stripes, false},
               {"FinishLine", 14, Pattern::Checker, true},   {"billboard_mesh", 0, Pattern::None, true},
               {"Crate", 0, Pattern::None, false}};
  for (const Case& c : cases) {
    SceneObject& o = w.createObject(c.name);
    o.setLayer(c.layer);
    Vec4 col;
    const Pattern p = colliderLook(o, col).pattern;
    EXPECT_EQ(p, c.pattern) << c.name;
    EXPECT_EQ(col.w < 1, c.seeThrough) << c.name;
  }
}
}  // namespace

namespace {
TEST_F(SceneFixture, APoseHoldPosesAndMovesWhatIsDrawnUnderIt) {
  // The climbing model of the test above, held standing and drawn two units lower, with a marker
  // and a name label beside it under the same hold; a second, unheld copy of the marker for
  // comparison.
  load(R"({"objects": [
    {"name": "Runner", "components": [{"type": "PoseHold", "pose": "Idle", "offset": [0, -2, 0]}], "children": [
      {"name": "Marker", "position": [2, 3, 0], "components": [{"type": "Shape", "mesh": "box"}]},
      {"name": "Labels", "position": [0, 1.6, 0], "children": [
        {"name": "Name", "components": [{"type": "Text", "text": "RUNNER"}]}]},
      {"name": "Model", "components": [{"type": "Animator", "defaultState": "Climb"}], "children": [
        {"name": "mixamorig:Hips", "position": [0, 1, 0], "children": [
          {"name": "mixamorig:Spine", "children": [{"name": "mixamorig:Spine1", "children": [{"name": "mixamorig:Spine2", "children": [
            {"name": "mixamorig:LeftShoulder", "children": [{"name": "mixamorig:LeftArm", "position": [-0.2, 0, 0], "children": [
              {"name": "mixamorig:LeftForeArm", "position": [0, -0.3, 0], "children": [
                {"name": "mixamorig:LeftHand", "position": [0, -0.3, 0], "components": [{"type": "Shape", "mesh": "sphere"}]}]}]}]}]}]}]}]}]}]},
    {"name": "Unheld", "position": [-2, 3, 0], "components": [{"type": "Shape", "mesh": "box"}]}
  ]})");
  world.frame(0.016f);
  presentation().setBackdrop({});
  SceneGather g;
  DrawList l;
  g.gather(world, 0.016f, l);
  ASSERT_EQ(l.opaque[int(MeshId::Sphere)].size(), 1u);
  // Standing, the hand hangs at its resting height (0.4), two units down; climbing would raise it
  // above the shoulder.
  EXPECT_NEAR(l.opaque[int(MeshId::Sphere)][0].model[3].y, 0.4f - 2, 0.15f);
  ASSERT_EQ(l.opaque[int(MeshId::Box)].size(), 2u);
  for (const Instance& b : l.opaque[int(MeshId::Box)])
    EXPECT_FLOAT_EQ(b.model[3].y, b.model[3].x > 0 ? 1.f : 3.f) << "held marker lowered, the other not";
  // Its name label rides the drawn model, not the body: lowered with it.
  ASSERT_EQ(l.labels.size(), 1u);
  EXPECT_FLOAT_EQ(l.labels[0].position.y, 1.6f - 2);
  EXPECT_FLOAT_EQ(world.findPath("Runner/Marker")->position().y, 3.f) << "the scene is untouched";
}
}  // namespace

namespace {
TEST_F(SceneFixture, BodiesByTheCameraFadeWhenNearerThanTheFocus) {
  // The camera looks along +Z at the player's runner 8 units ahead; other bodies, each with a
  // box and a label, stand at the lens (two, apart in the drawing order), near it, beside the
  // runner and ahead. A body's box and label are drawn 2 units above it.
  auto body = [](const char* name, Vec3 at) {
    return nlohmann::json{{"name", name},
                          {"position", {at.x, at.y, at.z}},
                          {"components", {{{"type", "Rigidbody"}}}},
                          {"children",
                           {{{"name", "Box"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Shape"}}}}},
                            {{"name", "Label"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Text"}, {"text", name}}}}}}}};
  };
  struct Case {
    const char* name;
    Vec3 at;
    float lo, hi;  // the alpha it is drawn with (0: not drawn)
  } cases[] = {{"Player", {0, 1, 8}, 1, 1},   {"AtTheLens", {0.5f, 0, 0.5f}, 0, 0},
               {"Near", {1, 0, 4}, 0.1f, 0.9f}, {"Beside", {3.5f, 0, 7}, 1, 1},
               {"BesideTheLens", {-0.5f, 1, 1}, 0, 0}, {"Ahead", {-1, 0, 20}, 1, 1}};
  nlohmann::json objects = nlohmann::json::array();
  for (const Case& k : cases) objects.push_back(body(k.name, k.at));
  objects.push_back({{"name", "Camera"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Camera"}}}}});
  load(nlohmann::json{{"objects", objects}}.dump());
  world.frame(0.016f);
  presentation().setBackdrop({});
  presentation().setNearFade("Player", 6);  // shown from 6 units in, gone by 3.6
  SceneGather g;
  DrawList l;
  g.gather(world, 0.016f, l);

  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Vec3 box = k.at + Vec3(0, 2, 0);
    auto at = [&](const std::vector<Instance>& v) {
      for (const Instance& in : v)
        if (glm::length(Vec3(in.model[3]) - box) < 1e-3f) return &in;
      return static_cast<const Instance*>(nullptr);
    };
    const Instance* solid = at(l.opaque[int(MeshId::Box)]);
    const Instance* faded = at(l.transparent[int(MeshId::Box)]);
    const WorldLabel* label = nullptr;
    for (const WorldLabel& w : l.labels)
      if (w.text->text == k.name) label = &w;
    if (k.hi == 0) {
      EXPECT_TRUE(!solid && !faded && !label) << "a body at the lens is not drawn";
    } else if (k.lo == 1) {
      EXPECT_TRUE(solid && !faded) << "drawn as it is";
      ASSERT_NE(label, nullptr);
      EXPECT_FLOAT_EQ(label->alpha, 1);
    } else {
      ASSERT_TRUE(faded && !solid) << "fading: drawn blended";
      EXPECT_GT(faded->color.w, k.lo);
      EXPECT_LT(faded->color.w, k.hi);
      ASSERT_NE(label, nullptr);
      EXPECT_FLOAT_EQ(label->alpha, faded->color.w) << "its label fades with it";
    }
  }
  EXPECT_FLOAT_EQ(world.findPath("AtTheLens")->position().z, 0.5f) << "the scene is untouched";
}
}  // namespace
