// The grid of a fixed set too big for a leaf list against the plain walk: the same object,
// distance and point, bit for bit, on a course of a few hundred statics with overlapping and
// doubled boxes, turned boxes, spheres, a mesh, a trigger, a box on its own layer and bodies
// at rest, for rays from outside, from inside boxes and along faces.
#include <random>

#include "PhysicsFixture.h"
#include "RayAgreement.h"
#include "platform/physics/RayGrid.h"

namespace physics_test {
namespace {
using physics::rayGridStats;

class RayGridTest : public PhysicsFixture {
 protected:
  std::mt19937 rng{23};
  float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  std::vector<SceneObject*> statics, bodies;

  ~RayGridTest() override { physics::setRayTableEnabled(true); }

  // Rows of roofs of mixed heights with walls, every fifth roof doubled (the same box twice:
  // every ray onto it hits both at once), pairs that overlap with one top, turned blocks,
  // spheres, a ramp mesh, a trigger and a box on a layer the default rays do not see; then
  // bodies dropped onto the roofs, which come to rest.
  void buildCourse() {
    Physics::ignoreLayerCollision(8, 8, true);
    for (int i = 0; i < 60; ++i) {
      const float x = float(i % 4) * 16 - 24, z = float(i / 4) * 16, h = 2 + float(i * 7 % 5);
      statics.push_back(&box("Roof" + std::to_string(i), Vec3(x, h / 2, z), Vec3(12, h, 12)));
      statics.push_back(&box("WallL" + std::to_string(i), Vec3(x - 6.5f, h + 1, z), Vec3(1, 2, 12)));
      statics.push_back(&box("WallR" + std::to_string(i), Vec3(x + 6.5f, h + 1, z), Vec3(1, 2, 12)));
      if (i % 5 == 0) statics.push_back(&box("Twin" + std::to_string(i), Vec3(x, h / 2, z), Vec3(12, h, 12)));
      if (i % 6 == 1) {
        statics.push_back(&box("OverA" + std::to_string(i), Vec3(x - 2, h + 0.5f, z), Vec3(4, 1, 4)));
        statics.push_back(&box("OverB" + std::to_string(i), Vec3(x - 1.5f, h + 0.5f, z + 0.5f), Vec3(4, 1, 4)));
      }
      if (i % 7 == 3) {
        SceneObject& t = box("Turned" + std::to_string(i), Vec3(x + 2, h + 1, z + 2), Vec3(2, 2, 3));
        t.setRotation(glm::angleAxis(uni(0.2f, 1.3f), glm::normalize(Vec3(uni(-1, 1), 1, uni(-1, 1)))));
        statics.push_back(&t);
      }
      if (i % 9 == 4) {
        SceneObject& s = world.createObject("Ball" + std::to_string(i));
        s.setPosition(Vec3(x + 3, h + 1, z - 3));
        s.add<SphereCollider>().radius = 0.8f;
        statics.push_back(&s);
      }
    }
    SceneObject& ramp = world.createObject("Ramp");
    ramp.setPosition(Vec3(0, 0, -10));
    auto& mesh = ramp.add<MeshCollider>();
    mesh.vertices = {{-4, 0, -3}, {4, 0, -3}, {4, 3, 3}, {-4, 3, 3}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    statics.push_back(&box("Gate", Vec3(-24, 4, 40), Vec3(10, 4, 0.5f), 0, true));
    statics.push_back(&box("Hidden", Vec3(8, 4, 72), Vec3(3, 3, 3), 2));
    for (int i = 0; i < 8; ++i) {
      Rigidbody& rb = capsuleBody("Body" + std::to_string(i), Vec3(float(i % 4) * 16 - 24 + uni(-3, 3), 12, 8 + 32 * float(i / 4)), 8);
      rb.freezeRotation = true;
      bodies.push_back(&rb.object());
    }
    step(4);  // the statics settle into the fixed set
  }

  // Random rays: from above the course, from a body, from inside a roof; along the axes, down,
  // or any way; short and long; with every mask.
  void randomRays(int n, const std::string& what) {
    const Vec3 axes[] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const uint32_t masks[] = {kDefaultRayMask, ~0u, 1u << 8, 1u, 1u << 2};
    for (int i = 0; i < n; ++i) {
      Vec3 from;
      switch (i % 4) {
        case 0: from = bodies[size_t(i / 4) % bodies.size()]->position(); break;
        case 1: from = statics[size_t(i) % statics.size()]->position() + Vec3(uni(-1, 1), uni(-0.5f, 0.5f), uni(-1, 1)); break;
        default: from = Vec3(uni(-34, 34), uni(-1, 12), uni(-14, 250));
      }
      const Vec3 dir = i % 3 ? axes[size_t(i) % 6] : glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
      expectRayAgreesWithWalk(from, dir, uni(0.5f, 500), masks[size_t(i / 7) % 5], what + " ray " + std::to_string(i));
    }
  }
};

TEST_F(RayGridTest, RandomRaysOverACourseOfHundredsOfStaticsMatchTheWalk) {
  buildCourse();
  ASSERT_GT(statics.size(), 200u);
  const physics::RayGridStats before = rayGridStats();
  for (int round = 0; round < 3; ++round) {
    randomRays(3000, "round " + std::to_string(round));
    step(60);  // the bodies land and come to rest (joining the fixed set)
  }
  const physics::RayGridStats& now = rayGridStats();
  EXPECT_GT(now.builds, before.builds) << "no grid was built";
  EXPECT_GT(now.settled - before.settled, (now.sets - before.sets) * 3 / 4) << "the grid settled too few rays";
}

TEST_F(RayGridTest, HitsAtTheSameDistanceMatchTheWalk) {
  buildCourse();
  auto named = [&](const std::string& name) {
    for (SceneObject* o : statics)
      if (o->name() == name) return o->position();
    ADD_FAILURE() << "no " << name;
    return Vec3(0);
  };
  const Vec3 roof0 = named("Twin0"), over = named("OverA1");
  struct Case {
    const char* what;
    Vec3 from, dir;
    float len;
  };
  const Case cases[] = {
      {"down onto a doubled roof", roof0 + Vec3(1, 10, 1), {0, -1, 0}, 100},
      {"along into a doubled roof", roof0 + Vec3(-20, 0.2f, 0.5f), {1, 0, 0}, 100},
      {"slanted onto a doubled roof", roof0 + Vec3(-3, 8, -4), glm::normalize(Vec3(0.3f, -1, 0.4f)), 100},
      {"down where two blocks overlap", over + Vec3(0.6f, 4, 0.3f), {0, -1, 0}, 100},
      {"ending on a doubled roof's top", roof0 + Vec3(0, 5, 0), {0, -1, 0}, 5 - roof0.y},
      {"from inside a doubled roof", roof0 + Vec3(0, -0.2f, 0), {0, 0, 1}, 100},
      {"along a doubled roof's top face", roof0 + Vec3(-10, roof0.y, 0), {1, 0, 0}, 100},
  };
  const physics::RayGridStats before = rayGridStats();
  for (const Case& k : cases) expectRayAgreesWithWalk(k.from, k.dir, k.len, kDefaultRayMask, k.what);
  EXPECT_GT(rayGridStats().ties, before.ties) << "no two objects were hit at the same distance";
}

TEST_F(RayGridTest, RaysAcrossTheWholeGridMatchTheWalk) {
  // Posts beyond the course on every side, in line with the gaps between its roofs: each is
  // the only thing on a ray along an axis, and sits in the grid's first or last cells.
  buildCourse();
  struct Post {
    Vec3 at, dir;  // the post, and the ray's direction towards it
  };
  const Post posts[] = {
      {{40, 1, 8}, {1, 0, 0}},   {{-40, 1, 8}, {-1, 0, 0}}, {{16, 30, 8}, {0, 1, 0}},
      {{16, -20, 8}, {0, -1, 0}}, {{16, 1, 280}, {0, 0, 1}}, {{16, 1, -60}, {0, 0, -1}},
  };
  for (const Post& p : posts) box("Post", p.at, Vec3(2, 2, 2));
  step(4);
  for (size_t i = 0; i < std::size(posts); ++i)
    for (float from : {400.f, 120.f, 30.f, 3.f}) {
      const Vec3 start = posts[i].at - posts[i].dir * from;
      for (const Vec3& side : {Vec3(0), Vec3(0.6f, 0.6f, 0.6f) - glm::abs(posts[i].dir) * 0.6f})
        expectRayAgreesWithWalk(start + side, posts[i].dir, from + 10, kDefaultRayMask,
                                "to post " + std::to_string(i) + " from " + std::to_string(from));
    }
  EXPECT_EQ(hitName(Vec3(-50, 1, 8), Vec3(1, 0, 0), 200), "Post") << "the ray along x met something before the post";
}

TEST_F(RayGridTest, FollowsStaticsMovedAndRelayeredBetweenRays) {
  buildCourse();
  const physics::RayGridStats before = rayGridStats();
  for (int round = 0; round < 4; ++round) {
    SceneObject& moved = *statics[size_t(round) * 37 % statics.size()];
    moved.setPosition(moved.position() + Vec3(0.5f, 1.5f, -2));
    statics[size_t(round) * 11 % statics.size()]->setLayer(round % 2 ? 0 : 2);
    randomRays(600, "after change " + std::to_string(round));
  }
  EXPECT_GT(rayGridStats().builds, before.builds) << "the grid was not rebuilt after a move";
}
}  // namespace
}  // namespace physics_test
