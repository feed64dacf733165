// The leaf lists of small broadphase sets against the plain walk: the same object, distance and
// point, bit for bit, on a short course with a few moving bodies, including hits of two objects
// at the very same distance (settled by the tree's order).
#include <random>

#include "PhysicsFixture.h"
#include "RayAgreement.h"
#include "platform/physics/RayLeafStats.h"
#include "platform/physics/RayTableStats.h"

namespace physics_test {
namespace {
using physics::rayLeafStats;

class RayLeafListTest : public PhysicsFixture {
 protected:
  std::vector<SceneObject*> bodies;
  std::mt19937 rng{11};
  float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

  ~RayLeafListTest() override { physics::setRayTableEnabled(true); }

  // Roofs in a row with walls, two roofs that meet face to face (a ray down the seam enters one
  // box only: a face on the ray's line counts as missed), two that overlap with one top (a ray
  // there hits both at once), a trigger, and a dozen bodies: capsules (two turned),
  // a box, a sphere, one made of two colliders, one on a layer the default rays do not see, and
  // two at the very same spot.
  void buildCourse() {
    Physics::ignoreLayerCollision(8, 8, true);
    for (int i = 0; i < 8; ++i) {
      const float z = float(i) * 14;
      box("Roof" + std::to_string(i), Vec3(0, -20 + 0.5f * float(i % 3), z), Vec3(10, 40, 10));
      box("WallL" + std::to_string(i), Vec3(-6, 1, z), Vec3(1, 4, 10));
      box("WallR" + std::to_string(i), Vec3(6, 1, z), Vec3(1, 4, 10));
    }
    box("SeamA", Vec3(-1, -0.5f, 120), Vec3(2, 1, 4));
    box("SeamB", Vec3(1, -0.5f, 120), Vec3(2, 1, 4));
    box("OverA", Vec3(0, -0.5f, 130), Vec3(4, 1, 4));
    box("OverB", Vec3(0.5f, -0.5f, 130), Vec3(4, 1, 4));
    // Seams with a post beside one side: the walk enters that side's part of the tree first.
    for (int k = 0; k < 4; ++k) {
      const float z = 140 + 8 * float(k), side = k % 2 ? 1.f : -1.f;
      box("SeamL" + std::to_string(k), Vec3(-1, -0.5f, z), Vec3(2, 1, 2));
      box("SeamR" + std::to_string(k), Vec3(1, -0.5f, z), Vec3(2, 1, 2));
      box("Post" + std::to_string(k), Vec3(2.6f * side, 1, z), Vec3(0.4f, 4, 0.4f));
    }
    box("Gate", Vec3(0, 1.5f, 30), Vec3(8, 3, 0.5f), 0, true);
    for (int i = 0; i < 12; ++i) {
      SceneObject& o = world.createObject("Body" + std::to_string(i));
      o.setLayer(i == 7 ? 2 : 8);
      o.setPosition(Vec3(uni(-3, 3), 1.2f, uni(-3, 60)));
      if (i % 5 == 1) o.setRotation(glm::angleAxis(uni(0.2f, 1.2f), glm::normalize(Vec3(uni(-1, 1), 1, uni(-1, 1)))));
      if (i == 3)
        o.add<BoxCollider>().size = Vec3(1, 1.5f, 1);
      else if (i == 4)
        o.add<SphereCollider>().radius = 0.6f;
      else
        o.add<CapsuleCollider>();
      if (i == 9) {
        SceneObject& arm = world.createObject("Arm", &o);
        arm.setLocalPosition(Vec3(1, 0.5f, 0));
        arm.add<BoxCollider>().size = Vec3(1, 0.3f, 0.3f);
      }
      o.add<Rigidbody>().freezeRotation = i % 5 != 1;
      bodies.push_back(&o);
    }
    for (int i = 0; i < 2; ++i) {
      SceneObject& t = world.createObject("Twin" + std::to_string(i));
      t.setLayer(8);
      t.setPosition(Vec3(2, 6, 40));
      t.add<CapsuleCollider>();
      t.add<Rigidbody>().freezeRotation = true;
      bodies.push_back(&t);
    }
    step(4);  // the statics settle into the fixed set; the bodies move
  }

  void expectSame(Vec3 from, Vec3 dir, float len, uint32_t mask, const std::string& what) {
    expectRayAgreesWithWalk(from, dir, len, mask, what);
  }
};

TEST_F(RayLeafListTest, RandomRaysOverAShortCourseMatchTheWalk) {
  buildCourse();
  const physics::RayLeafStats before = rayLeafStats();
  const Vec3 axes[] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  const uint32_t masks[] = {kDefaultRayMask, ~0u, 1u << 8, 1u};
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 1500; ++i) {
      const Vec3 from = i % 2 ? bodies[size_t(i / 2) % bodies.size()]->position()
                              : Vec3(uni(-7, 7), uni(-1, 6), uni(-8, 170));
      const Vec3 dir = i % 3 ? axes[size_t(i) % 6] : glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
      expectSame(from, dir, uni(0.5f, 400), masks[size_t(i / 7) % 4], "ray " + std::to_string(i));
    }
    step(15);  // the bodies fall, land and move on: the lists follow them
  }
  const physics::RayLeafStats& now = rayLeafStats();
  EXPECT_GT(now.settled - before.settled, (now.sets - before.sets) * 3 / 4) << "the lists settled too few rays";
}

TEST_F(RayLeafListTest, HitsAtTheSameDistanceMatchTheWalk) {
  buildCourse();
  const Vec3 twin = bodies[bodies.size() - 1]->position();
  ASSERT_EQ(bodies[bodies.size() - 2]->position(), twin);
  struct Case {
    const char* what;
    Vec3 from, dir;
    float len;
  };
  const Case cases[] = {
      {"down the seam of two roofs", {0, 3, 120}, {0, -1, 0}, 200},
      {"down where two roofs overlap", {0.2f, 3, 130}, {0, -1, 0}, 200},
      {"along the seam", {0, -0.2f, 110}, {0, 0, 1}, 200},
      {"at the twins", twin + Vec3(0, 0, -6), {0, 0, 1}, 200},
      {"down onto the twins", twin + Vec3(0, 5, 0), {0, -1, 0}, 200},
      {"short of the twins", twin + Vec3(0, 0, -6), {0, 0, 1}, 5},
      {"ending on a roof's face", {0, 3, 0}, {0, -1, 0}, 3.04f},
      {"down a seam, post on the left", {0, 5, 140}, {0, -1, 0}, 200},
      {"down a seam, post on the right", {0, 5, 148}, {0, -1, 0}, 200},
      {"down a seam, post on the left again", {0, 5, 156}, {0, -1, 0}, 200},
      {"down a seam, post on the right again", {0, 5, 164}, {0, -1, 0}, 200},
  };
  const physics::RayLeafStats before = rayLeafStats();
  for (const Case& k : cases) expectSame(k.from, k.dir, k.len, kDefaultRayMask, k.what);
  const physics::RayLeafStats& now = rayLeafStats();
  EXPECT_GT(now.ties, before.ties) << "no two objects were hit at the same distance";
}

TEST_F(RayLeafListTest, RaysFromJustInsideAndJustOutsideABodyMatchTheWalk) {
  // A ray from inside a body leaves that body out; one from just outside hits it.
  buildCourse();
  const Vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (size_t b = 0; b < bodies.size(); ++b)
    for (float r : {0.45f, 0.499f, 0.501f, 0.55f, 0.7f})
      for (const Vec3& axis : axes) {
        // Beside the capsule's side (r from its axis) or above and below its caps (1 + r - 0.5).
        const float off = axis.y != 0 ? 0.5f + r : r;
        const Vec3 from = bodies[b]->position() + axis * off;
        const std::string what = bodies[b]->name() + " at " + std::to_string(r);
        expectSame(from, -axis, 3, kDefaultRayMask, what + " inwards");
        expectSame(from, axis, 3, kDefaultRayMask, what + " outwards");
      }
}

TEST_F(RayLeafListTest, FollowsAStaticMovedToAnotherLayer) {
  // The lists keep their boxes' layers: a layer change between rays must reach them.
  buildCourse();
  SceneObject* roof = world.find("Roof2");
  ASSERT_NE(roof, nullptr);
  const Vec3 above = roof->position() + Vec3(1, 40, 1);
  for (int layer : {2, 0, 2, 8}) {
    roof->setLayer(layer);
    for (uint32_t mask : {kDefaultRayMask, 1u << 2, 1u})
      expectSame(above, Vec3(0, -1, 0), 100, mask, "roof on layer " + std::to_string(layer));
  }
  roof->setLayer(2);
  EXPECT_NE(hitName(above, Vec3(0, -1, 0), 100, 1u << 2), "") << "the roof on layer 2 was not hit by a ray of that layer";
}

TEST_F(RayLeafListTest, SetsPastTheListsSizeAreLeftToTheWalk) {
  // A course of 300 statics and a crowd past the list's size: neither set is packed (the walk,
  // or the crowd's own table, takes the rays).
  Physics::ignoreLayerCollision(8, 8, true);
  for (int i = 0; i < 300; ++i)
    box("Step" + std::to_string(i), Vec3(float(i % 20) * 3, -1 - 0.25f * float(i / 20 % 3), float(i / 20) * 3),
        Vec3(2, 1, 2));
  for (int i = 0; i < int(physics::kRayLeafListMax) + 6; ++i)
    capsuleBody("Runner" + std::to_string(i), Vec3(uni(0, 57), uni(1, 3), uni(0, 42)), 8);
  step(4);
  const physics::RayLeafStats before = rayLeafStats();
  const Vec3 axes[] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (int i = 0; i < 400; ++i) {
    const Vec3 dir = i % 5 ? axes[i % 4] : glm::normalize(Vec3(uni(-1, 1), uni(-1, 0.2f), uni(-1, 1)));
    expectSame(Vec3(uni(-2, 60), uni(-1, 3), uni(-2, 45)), dir, uni(1, 100), kDefaultRayMask, "ray " + std::to_string(i));
  }
  EXPECT_EQ(rayLeafStats().sets, before.sets) << "a list took a set past its size";
}
}  // namespace
}  // namespace physics_test
