// Ray casts: own collider skipped, layer filter, nearest hit, triggers, exact distances.
#include <random>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {
// Each test builds a small scene, casts rays through the fixture and compares the object's name,
// distance or point with values worked out by hand; the last test gets them from a slow
// point-by-point search instead. Scenes are mostly static colliders, so rays can follow the setup
// directly, and only the moving body needs simulation steps. The rule behind many expectations is
// that a ray skips whatever its origin lies inside.
class RaycastTest : public PhysicsFixture {};

TEST_F(RaycastTest, RayFromInsideABoxSkipsThatBox) {
  // Size 2 means half extents of 1, so the origin is inside this box. The far box's near face is
  // at 10 - 1 = 9, the expected distance.
  box("Own", Vec3(0), Vec3(2));
  box("Wall", Vec3(0, 0, 10), Vec3(2));
  RaycastHit h = ray(Vec3(0.3f, 0.2f, 0), Vec3(0, 0, 1));
  ASSERT_TRUE(h.object);
  EXPECT_EQ(h.object->name(), "Wall");
  EXPECT_NEAR(h.distance, 9.f, 1e-5f);
  EXPECT_NEAR(h.point.z, 9.f, 1e-5f);
}

TEST_F(RaycastTest, RunnerRaysSkipTheirOwnCapsuleAndMeasureExactly) {
  box("Building", Vec3(0, 0, 0), Vec3(10, 2, 10));  // top at y = 1
  capsuleBody("Player", Vec3(0, 2, 0));               // feet on the roof
  EXPECT_EQ(hitName(Vec3(0, 2, 0), Vec3(0, -1, 0)), "Building");
  EXPECT_NEAR(ray(Vec3(0, 2, 0), Vec3(0, -1, 0)).distance, 1.f, 1e-5f);
  EXPECT_EQ(hitName(Vec3(0, 2, 0), Vec3(0, 1, 0)), "") << "nothing above but the own capsule";
  // Another runner is seen from outside.
  capsuleBody("Enemy", Vec3(0, 2, 5));
  // The ray leaves the first capsule from its centre and runs one unit above the roof. It meets
  // the other capsule at 5 - 0.5 = 4.5, its centre minus its radius.
  RaycastHit h = ray(Vec3(0, 2, 0), Vec3(0, 0, 1));
  ASSERT_TRUE(h.object);
  EXPECT_EQ(h.object->name(), "Enemy");
  EXPECT_NEAR(h.distance, 4.5f, 1e-5f);
  // An origin just above a surface still sees it (no near-surface miss).
  EXPECT_NEAR(ray(Vec3(3, 1.005f, 3), Vec3(0, -1, 0)).distance, 0.005f, 1e-5f);
}

TEST_F(RaycastTest, LayerFilterNearestHitAndTriggers) {
  // Along the ray the near faces lie at 5, 11, 15 and 19. The boxes are created out of that order,
  // so the nearest hit cannot come from creation order.
  box("Far", Vec3(0, 0, 20), Vec3(2));
  box("Hidden", Vec3(0, 0, 6), Vec3(2), 2);
  box("Gate", Vec3(0, 0, 12), Vec3(2), 14, true);
  box("Near", Vec3(0, 0, 16), Vec3(2));
  struct Case {
    const char* what;
    uint32_t mask;
    bool triggers;
    const char* want;
    float dist;
  };
  const Case cases[] = {
      {"layer 2 is invisible; the trigger is reported", kDefaultRayMask, true, "Gate", 11},
      {"all layers", ~0u, true, "Hidden", 5},
      {"triggers off: nearest solid", kDefaultRayMask, false, "Near", 15},
      {"only layer 0", 1u, true, "Near", 15},
      {"only layer 14", 1u << 14, true, "Gate", 11},
      {"nothing on layer 5", 1u << 5, true, "", 0},
  };
  for (const Case& c : cases) {
    physics->settings().raysHitTriggers = c.triggers;
    RaycastHit h = ray(Vec3(0), Vec3(0, 0, 1), 100, c.mask);
    EXPECT_EQ(h.object ? h.object->name() : "", c.want) << c.what;
    if (h.object) EXPECT_NEAR(h.distance, c.dist, 1e-5f) << c.what;
  }
  // The loop leaves the setting as its last case had it, and the checks below expect the trigger
  // to be hit.
  physics->settings().raysHitTriggers = true;
  EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1), 10.5f), "") << "beyond the maximum length";
  EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1), 11.f), "Gate") << "a hit at the maximum length counts";
  EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 7)), "Gate") << "direction is normalised";
}

TEST_F(RaycastTest, ExactDistancesOnEveryShape) {
  // Sphere of radius 1.5 at z = 10.
  SceneObject& s = world.createObject("Ball");
  s.setPosition(Vec3(0, 0, 10));
  s.add<SphereCollider>().radius = 1.5f;
  // Capsule lying along X (rotated 90 degrees about Z), at x = 10.
  SceneObject& c = world.createObject("Pipe");
  c.setPosition(Vec3(10, 0, 0));
  c.setRotation(quatFromEulerDegrees(Vec3(0, 0, 90)));
  auto& cap = c.add<CapsuleCollider>();
  cap.radius = 0.5f;
  cap.height = 4;
  // Box rotated 45 degrees about Y at x = -10, scaled by its parent.
  SceneObject& holder = world.createObject("Holder");
  holder.setLocalScale(Vec3(2));
  // The expected hit at 10 - 1.414 needs the centre at world x = -10, unscaled by the parent,
  // while the half extent doubles from 0.5 to 1.
  box("Diamond", Vec3(-10, 0, 0), Vec3(1), 0, false, &holder).setRotation(quatFromEulerDegrees(Vec3(0, 45, 0)));
  // Two-triangle floor at y = -10.
  SceneObject& m = world.createObject("Floor");
  m.setPosition(Vec3(0, -10, 0));
  auto& mesh = m.add<MeshCollider>();
  mesh.vertices = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(5, 0, 5), Vec3(-5, 0, 5)};
  // Both triangles share the diagonal from corner 0 to corner 2. The floor rays at x = 0, z = 0
  // land exactly on it, so a hit on a shared edge must count, from either side.
  mesh.indices = {0, 1, 2, 0, 2, 3};

  struct Case {
    Vec3 from, dir;
    const char* want;
    float dist;
  };
  const float diag = std::sqrt(2.f);  // the scaled box's half diagonal
  // The second ray passes 1 above the sphere's centre, where the half chord is sqrt(2.25 - 1) =
  // 1.118, giving 8.882.
  const Case cases[] = {
      {Vec3(0), Vec3(0, 0, 1), "Ball", 8.5f},
      {Vec3(0, 1, 0), Vec3(0, 0, 1), "Ball", 10 - std::sqrt(1.5f * 1.5f - 1)},
      {Vec3(0), Vec3(1, 0, 0), "Pipe", 8},                       // cap end at x = 8
      {Vec3(11, 5, 0), Vec3(0, -1, 0), "Pipe", 4.5f},            // cylinder side
      {Vec3(0), Vec3(-1, 0, 0), "Diamond", 10 - diag},           // corner first
      {Vec3(0, -5, 0), Vec3(0, -1, 0), "Floor", 5},              // mesh from above
      {Vec3(0, -15, 0), Vec3(0, 1, 0), "Floor", 5},              // and from below
  };
  for (const Case& k : cases) {
    RaycastHit h = ray(k.from, k.dir);
    ASSERT_TRUE(h.object) << k.want;
    EXPECT_EQ(h.object->name(), k.want);
    EXPECT_NEAR(h.distance, k.dist, 2e-4f) << k.want;
    const Vec3 p = k.from + glm::normalize(k.dir) * k.dist;
    EXPECT_NEAR(glm::length(h.point - p), 0.f, 2e-4f) << k.want;
  }
  EXPECT_EQ(hitName(Vec3(10, 0, 0), Vec3(0, 0, 1)), "") << "from inside the capsule";
  // Turned by 45 degrees, the 0.9 offset is about 0.636 along two of the box's own axes, within
  // its half extent of 1.
  EXPECT_EQ(hitName(Vec3(-10, 0, 0.9f), Vec3(0, 0, 1)), "") << "from inside the scaled box";
}

TEST_F(RaycastTest, BodyPartsOnChildObjectsReportTheirOwnObject) {
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 0, 0));
  rb.useGravity = false;
  SceneObject& arm = world.createObject("Arm", &rb.object());
  arm.setLocalPosition(Vec3(2, 0, 0));
  arm.add<BoxCollider>().size = Vec3(1);
  EXPECT_EQ(hitName(Vec3(2, 5, 0), Vec3(0, -1, 0)), "Arm");
  EXPECT_EQ(hitName(Vec3(0, 5, 0), Vec3(0, -1, 0)), "Runner");
  // The arm starts at x = 1.5 on this ray, but its collider belongs to the same body as the
  // capsule around the origin.
  EXPECT_EQ(hitName(Vec3(0, 0, 0), Vec3(1, 0, 0)), "") << "a ray from inside the body skips all of it";
  // The arm moves with the body.
  rb.setVelocity(Vec3(0, 0, 10));
  step(10);
  // The arm is 1 deep, so a hit at z = 2 needs its centre between 1.5 and 2.5 after the steps.
  EXPECT_EQ(hitName(Vec3(2, 5, 2), Vec3(0, -1, 0)), "Arm");
  EXPECT_EQ(physics->bodyCount(), 1u);
}

TEST_F(RaycastTest, StaticCollidersFollowTheirObject) {
  SceneObject& piece = world.createObject("Pattern");
  box("Roof", Vec3(0), Vec3(4, 2, 4), 0, false, &piece);
  EXPECT_EQ(hitName(Vec3(0, 10, 0), Vec3(0, -1, 0)), "Roof");
  // No step follows the move or the scaling below, so the next ray itself must see the change. The
  // old spot is checked too, since a stale box would still answer there.
  piece.setPosition(Vec3(0, 0, 50));  // placed after it was made, like a course piece
  EXPECT_EQ(hitName(Vec3(0, 10, 0), Vec3(0, -1, 0)), "");
  EXPECT_NEAR(ray(Vec3(0, 10, 50), Vec3(0, -1, 0)).distance, 9.f, 1e-5f);
  piece.setLocalScale(Vec3(1, 3, 1));  // scale rebuilds the shape: top now at y = 3
  EXPECT_NEAR(ray(Vec3(0, 10, 50), Vec3(0, -1, 0)).distance, 7.f, 1e-5f);
}

// Many rotated boxes against a marching oracle: checks the tree walk and its pruning.
TEST_F(RaycastTest, NearestHitMatchesAMarchingOracleOnARandomCourse) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  struct B {
    Vec3 p;
    Quat q;
    Vec3 half;
  };
  std::vector<B> boxes;
  for (int i = 0; i < 120; ++i) {
    // Half extents fall between 0.5 and 2.5; the box helper takes full sizes, hence the doubling
    // below.
    B b{Vec3(u(rng), u(rng), u(rng)) * 30.f, quatFromEulerDegrees(Vec3(u(rng), u(rng), u(rng)) * 180.f),
        Vec3(1.5f + u(rng), 1.5f + u(rng), 1.5f + u(rng))};
    box("B" + std::to_string(i), b.p, b.half * 2.f).setRotation(b.q);
    boxes.push_back(b);
  }
  // Returns the lowest index of a box containing the point, or -1. The point is turned into the
  // box's own frame, where the test is a plain comparison per axis, faces included.
  auto insideAny = [&](const Vec3& x) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Vec3 l = glm::inverse(boxes[i].q) * (x - boxes[i].p);
      if (std::fabs(l.x) <= boxes[i].half.x && std::fabs(l.y) <= boxes[i].half.y && std::fabs(l.z) <= boxes[i].half.z)
        return int(i);
    }
    return -1;
  };
  for (int r = 0; r < 60; ++r) {
    Vec3 o = Vec3(u(rng), u(rng), u(rng)) * 40.f;
    // The search would report such a box at distance 0, while the ray cast leaves it out, so the
    // two could not agree.
    if (insideAny(o) >= 0) continue;
    const Vec3 d = glm::normalize(Vec3(u(rng), u(rng), u(rng)));
    const float step = 0.004f;
    float tOracle = -1;
    int which = -1;
    // When no sample is inside a box, the distance stays at -1, which means a miss.
    for (float t = 0; t < 80; t += step)
      if ((which = insideAny(o + d * t)) >= 0) {
        tOracle = t;
        break;
      }
    RaycastHit h = ray(o, d, 80);
    if (tOracle < 0) {
      EXPECT_FALSE(h.object) << "ray " << r;
      continue;
    }
    ASSERT_TRUE(h.object) << "ray " << r;
    // The first sample inside a box comes up to one step after the true entry, so the distances
    // may differ by that much; the extra 1% leaves room for rounding.
    EXPECT_NEAR(h.distance, tOracle, step * 1.01f) << "ray " << r;
    // Where boxes overlap, the search names the lowest index, not the one entered first, so names
    // are compared only when the distances lie within a step.
    if (std::fabs(h.distance - tOracle) < step) EXPECT_EQ(h.object->name(), "B" + std::to_string(which));
  }
}
}  // namespace
}  // namespace physics_test
