// The city around the course: laid out clear of the roofs, the same every time, rebuilt only for a
// new course, and drawn only (no collider, no ray hit, no scene object). And the outline that only
// the registered runner gets; and the signs the scene paints (the finish banner).
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/gfx/Backdrop.h"
#include "platform/gfx/Presentation.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SceneGather.h"

namespace {
using namespace engine;

// A course as the pieces build it: roofs along +Z with gaps, one shifted sideways and higher,
// a wide finish block at the end.
std::vector<Aabb> course() {
  return {{{-4.5f, -40, 0}, {4.5f, 0, 40}},
          {{-4.5f, -38, 43}, {4.5f, 2, 70}},
          {{-1.f, -36, 73}, {8.f, 4, 110}},
          {{-20.f, -40, 113}, {20.f, 0, 213}}};
}

BackdropStyle style() {
  BackdropStyle s;
  s.enabled = true;
  s.palette = {{0.6f, 0.6f, 0.6f, 1}, {0.5f, 0.55f, 0.65f, 1}};
  return s;
}

TEST(Backdrop, KeepsClearOfTheCourseGoesIntoTheFogAndIsTheSameEveryTime) {
  const auto anchors = course();
  const BackdropStyle st = style();
  const auto blocks = buildBackdrop(anchors, st);
  ASSERT_FALSE(blocks.empty());
  bool left = false, right = false, skyline = false, ahead = false;
  for (const BackdropBlock& b : blocks) {
    const Vec3 lo = b.center - b.size * 0.5f, hi = b.center + b.size * 0.5f;
    for (const Aabb& a : anchors) {
      const bool apart = hi.x <= a.lo.x - st.clearance + 1e-3f || lo.x >= a.hi.x + st.clearance - 1e-3f ||
                         hi.z <= a.lo.z - st.clearance + 1e-3f || lo.z >= a.hi.z + st.clearance - 1e-3f;
      ASSERT_TRUE(apart) << "a block at " << b.center.x << ", " << b.center.z << " stands in the course's clearance";
    }
    EXPECT_GT(b.size.x, 0.f);
    EXPECT_GT(b.size.z, 0.f);
    left = left || (hi.x < -4.5f && b.center.z > 0 && b.center.z < 110);
    right = right || (lo.x > 8.f && b.center.z > 0 && b.center.z < 110);
    ahead = ahead || (lo.z > 213 && std::abs(b.center.x) < 15);
    if (b.haze > 0) {
      skyline = true;
      EXPECT_GT(hi.y, 4.f + st.farTop.x - 1e-3f) << "skyline towers rise above the highest roof";
    }
  }
  EXPECT_TRUE(left && right) << "blocks line both sides of the course";
  EXPECT_TRUE(ahead) << "past the finish the city fills the view ahead";
  EXPECT_TRUE(skyline);
  // Bodies reach down into the fog: every block but the roof huts starts below the course's bottom.
  size_t deep = 0;
  for (const BackdropBlock& b : blocks) deep += b.center.y - b.size.y * 0.5f <= -40.f - st.depth + 1e-3f;
  EXPECT_GT(deep, blocks.size() / 2);

  const auto again = buildBackdrop(anchors, st);
  ASSERT_EQ(again.size(), blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(again[i].center, blocks[i].center);
    EXPECT_EQ(again[i].size, blocks[i].size);
    EXPECT_EQ(again[i].color, blocks[i].color);
  }
  BackdropStyle other = st;
  other.seed = st.seed + 1;
  const auto reseeded = buildBackdrop(anchors, other);
  EXPECT_FALSE(reseeded.size() == blocks.size() && reseeded.front().center == blocks.front().center);

  BackdropStyle off = st;
  off.enabled = false;
  EXPECT_TRUE(buildBackdrop(anchors, off).empty());
  EXPECT_TRUE(buildBackdrop({}, st).empty());
}

TEST(Backdrop, LaidOutOncePerCourse) {
  BackdropCache cache;
  auto anchors = course();
  const size_t n = cache.get(anchors, style()).size();
  cache.get(anchors, style());
  EXPECT_EQ(cache.builds(), 1);
  anchors[2].hi.y += 3;  // another course
  cache.get(anchors, style());
  EXPECT_EQ(cache.builds(), 2);
  EXPECT_GT(n, 0u);
}

// A roof, the outlined runner and another runner with the same model.
const char* kRace = R"({"objects": [
  {"name": "Building_A", "position": [0, -20, 20], "components": [{"type": "BoxCollider", "size": [9, 40, 40]}]},
  {"name": "Building_B", "position": [0, -20, 80], "components": [{"type": "BoxCollider", "size": [9, 40, 70]}]},
  {"name": "Eye", "position": [0, 4, -5], "components": [{"type": "Camera"}]},
  {"name": "Banner", "position": [0, 6, 30], "components": [{"type": "Sign", "text": "终点", "height": 1.2}]},
  {"name": "Blank", "components": [{"type": "Sign"}]},
  {"name": "Player", "position": [0, 1, 5], "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "runner", "defaultState": "Run"}], "children": [
    {"name": "mixamorig:Hips", "components": [{"type": "Shape", "size": [0.4, 0.3, 0.3]}], "children": [
      {"name": "mixamorig:Head", "position": [0, 0.6, 0], "components": [{"type": "Shape", "mesh": "sphere", "size": [0.3, 0.3, 0.3]}]}]}]},
    {"name": "Crown", "position": [0, 1.4, 0], "components": [{"type": "Shape", "mesh": "cylinder"}]}]},
  {"name": "Rival", "position": [2, 1, 5], "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "runner", "defaultState": "Run"}], "children": [
    {"name": "mixamorig:Hips", "components": [{"type": "Shape", "size": [0.4, 0.3, 0.3]}], "children": [
      {"name": "mixamorig:Head", "position": [0, 0.6, 0], "components": [{"type": "Shape", "mesh": "sphere", "size": [0.3, 0.3, 0.3]}]}]}]}]}
]})";

TEST(Backdrop, TheGameCityIsDrawnOnlyAndOnlyThePlayersRunnerIsOutlined) {
  game::registerAllTypes();
  game::registerPresentation();
  World world;
  world.addSystem(std::make_unique<PhysicsWorld>());
  SceneLoader(world).loadSceneJson(kRace, "race.json");
  world.frame(0.02f);
  const size_t objects = world.objectCount();

  SceneGather g;
  DrawList l;
  g.gather(world, 0.02f, l);
  // Two roofs and a hips box each in the box bucket; the city goes to the static boxes.
  EXPECT_EQ(l.opaque[int(MeshId::Box)].size(), 4u);
  ASSERT_NE(l.statics.boxes, nullptr);
  const std::vector<Instance>& city = *l.statics.boxes;
  EXPECT_GT(l.statics.shown.size(), 20u);
  for (uint32_t i : l.statics.shown) ASSERT_LT(i, city.size());
  EXPECT_EQ(world.objectCount(), objects) << "the city makes no scene objects";

  // A ray along the roofs' side, where the city's blocks stand, finds nothing: no colliders.
  const Instance* nearest = nullptr;
  for (uint32_t i : l.statics.shown)
    if (const Instance& in = city[i]; std::abs(in.model[3].x) > 8 && in.model[3].z > 0 && in.model[3].z < 110 &&
        (!nearest || std::abs(in.model[3].x) < std::abs(nearest->model[3].x)))
      nearest = &in;
  ASSERT_NE(nearest, nullptr) << "blocks stand beside the roofs";
  const Vec3 at(nearest->model[3]);
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast(Vec3(at.x, 60, at.z), Vec3(0, -1, 0), 200, hit)) << "a city block took a ray";
  EXPECT_TRUE(Physics::raycast(Vec3(0, 60, 20), Vec3(0, -1, 0), 200, hit)) << "the roof still does";

  // The registered runner's posed parts (hips box, head sphere) are outlined; its crown beside
  // the model and the other runner are not.
  EXPECT_EQ(l.outlined[int(MeshId::Box)].size(), 1u);
  EXPECT_EQ(l.outlined[int(MeshId::Sphere)].size(), 1u);
  EXPECT_EQ(l.outlined[int(MeshId::Cylinder)].size(), 0u);
  for (const auto& bucket : l.outlined)
    for (const Instance& in : bucket) EXPECT_LT(std::abs(in.model[3].x), 1.f) << "only the player's runner";
  EXPECT_GT(l.outlinePixels, 0.f);

  // The banner's sign is handed on where its object stands; a sign without text is not.
  ASSERT_EQ(l.signs.size(), 1u);
  EXPECT_EQ(l.signs[0].sign->text, "终点");
  EXPECT_EQ(Vec3(l.signs[0].model[3]), Vec3(0, 6, 30));

  // The same scene walked again gives the same city, under the same key (the renderer's merged
  // meshes stay); another walker's city has a key of its own.
  const uint64_t key = l.statics.key;
  DrawList again;
  g.gather(world, 0.02f, again);
  EXPECT_EQ(again.statics.key, key);
  EXPECT_EQ(again.statics.boxes, &city);
  EXPECT_EQ(again.statics.shown, l.statics.shown);
  SceneGather other;
  DrawList theirs;
  other.gather(world, 0.02f, theirs);
  EXPECT_NE(theirs.statics.key, key);
  EXPECT_EQ(theirs.statics.shown, l.statics.shown);
}
}  // namespace
