// The packed body table against the plain broadphase walk: the same object, distance and point,
// bit for bit, through a dense crowd of moving bodies.
#include <random>

#include "PhysicsFixture.h"
#include "RayAgreement.h"
#include "platform/physics/RayTableStats.h"

namespace physics_test {
namespace {
using physics::rayTableStats;

class RayTableTest : public PhysicsFixture {
 protected:
  std::vector<SceneObject*> crowd;
  SceneObject* twins[3] = {};
  std::mt19937 rng{7};
  float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

  ~RayTableTest() override { physics::setRayTableEnabled(true); }

  // A roof, walls, a trigger and a pile of bodies of one collider each: capsules (a few turned),
  // boxes and spheres, some on a layer the default rays do not see, two at the very same spot.
  void buildPile() {
    Physics::ignoreLayerCollision(8, 8, true);
    Physics::ignoreLayerCollision(2, 8, true);
    box("Roof", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
    box("WallFar", Vec3(0, 2, 25), Vec3(30, 6, 1));
    box("WallLeft", Vec3(-15, 2, 0), Vec3(1, 6, 50));
    box("Gate", Vec3(0, 2, 12), Vec3(10, 4, 0.5f), 0, true);
    for (int i = 0; i < 160; ++i) {
      SceneObject& o = world.createObject("Body" + std::to_string(i));
      o.setLayer(i % 17 == 0 ? 2 : 8);
      o.setPosition(Vec3(uni(-1.5f, 1.5f), uni(1, 2.5f), uni(-1.5f, 1.5f)));
      if (i % 11 == 0) o.setRotation(glm::angleAxis(uni(0, 3), glm::normalize(Vec3(uni(-1, 1), 1, uni(-1, 1)))));
      if (i % 23 == 5)
        o.add<BoxCollider>().size = Vec3(uni(0.5f, 1.5f), uni(0.5f, 2), uni(0.5f, 1.5f));
      else if (i % 23 == 9)
        o.add<SphereCollider>().radius = uni(0.3f, 0.8f);
      else
        o.add<CapsuleCollider>();
      o.add<Rigidbody>().freezeRotation = i % 11 != 0;
      crowd.push_back(&o);
    }
    // Bodies falling side by side at the very same spot: hit at exactly the same distance (the
    // third on a layer the default rays do not see).
    for (SceneObject*& t : twins) {
      t = &world.createObject("Twin");
      t->setLayer(&t == &twins[2] ? 2 : 8);
      t->setPosition(Vec3(5, 8, 5));
      t->add<CapsuleCollider>();
      t->add<Rigidbody>().freezeRotation = true;
    }
    step();
    for (SceneObject* o : crowd) o->get<Rigidbody>()->setVelocity(Vec3(uni(-3, 3), uni(0, 2), uni(-3, 3)));
    step(2);  // moving: the bodies stay in the broadphase's dynamic set
  }

  void expectSame(Vec3 from, Vec3 dir, float len, uint32_t mask, const std::string& what) {
    expectRayAgreesWithWalk(from, dir, len, mask, what);
  }
};

TEST_F(RayTableTest, RandomRaysThroughAPileMatchTheWalk) {
  buildPile();
  const physics::RayTableStats before = rayTableStats();
  const Vec3 axes[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  const uint32_t masks[] = {kDefaultRayMask, ~0u, 1u << 8, 1u};
  for (int i = 0; i < 6000; ++i) {
    const Vec3 from = i % 2 ? crowd[size_t(i / 2) % crowd.size()]->position() + Vec3(0, uni(-1, 1) * (i % 4 == 1), 0)
                            : Vec3(uni(-4, 4), uni(0.6f, 4), uni(-4, 4));
    const Vec3 dir = i % 3 ? axes[size_t(i) % 6] : glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
    expectSame(from, dir, uni(0.5f, 400), masks[size_t(i / 7) % 4], "ray " + std::to_string(i));
    const Vec3 at = twins[0]->position() + Vec3(uni(-0.6f, 0.6f), uni(-1.6f, 1.6f), uni(-0.6f, 0.6f));
    const Vec3 aim = glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
    const uint32_t twinMasks[] = {kDefaultRayMask, ~0u, 1u << 8, 1u << 2};
    expectSame(at - aim * uni(1, 30), aim, 200, twinMasks[size_t(i) % 4], "towards the twins " + std::to_string(i));
  }
  const physics::RayTableStats& now = rayTableStats();
  EXPECT_GT(now.fromTable - before.fromTable, (now.casts - before.casts) / 4) << "the table took too few rays";
  EXPECT_GT(now.ties, before.ties) << "the twins were never hit together";
}

TEST_F(RayTableTest, EdgeCasesMatchTheWalk) {
  buildPile();
  const Vec3 c = twins[0]->position();
  struct Case {
    const char* what;
    Vec3 from, dir;
    float len;
    uint32_t mask;
  };
  const Case cases[] = {
      {"origin inside both twins", c, {0, 0, 1}, 200, kDefaultRayMask},
      {"towards the twins", c + Vec3(0, 0, -8), {0, 0, 1}, 200, kDefaultRayMask},
      {"grazing the side", c + Vec3(0.5f, 0, -8), {0, 0, 1}, 200, kDefaultRayMask},
      {"just inside the side", c + Vec3(std::nextafter(0.5f, 0.f), 0, -8), {0, 0, 1}, 200, kDefaultRayMask},
      {"over the top cap", c + Vec3(0, 1.5f, -8), {0, 0, 1}, 200, kDefaultRayMask},
      {"down onto the twins", c + Vec3(0, 6, 0), {0, -1, 0}, 200, kDefaultRayMask},
      {"short of the twins", c + Vec3(0, 0, -8), {0, 0, 1}, 5, kDefaultRayMask},
      {"only the hidden layer", Vec3(0, 1.5f, -8), {0, 0, 1}, 200, 1u << 2},
      {"no layer at all", Vec3(0, 1.5f, -8), {0, 0, 1}, 200, 0u},
      {"from outside the grid", Vec3(-40, 1.5f, 0.2f), {1, 0, 0}, 400, kDefaultRayMask},
      {"longer than the table takes", Vec3(0, 1.5f, -30), {0, 0, 1}, 5000, ~0u},
  };
  for (const Case& k : cases) expectSame(k.from, k.dir, k.len, k.mask, k.what);
  // Every body's own centre, along the six directions the runners use and a slanted one.
  const Vec3 dirs[] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, glm::normalize(Vec3(0.3f, -0.2f, 1))};
  for (const SceneObject* o : crowd)
    for (const Vec3& d : dirs) expectSame(o->position(), d, 400, kDefaultRayMask, o->name());
  EXPECT_EQ(twins[0]->position(), twins[1]->position());
  EXPECT_EQ(twins[0]->position(), twins[2]->position());
}
// A dozen bodies at one pose, as a pile of respawned runners: every ray that meets them hits
// them all at one distance, and the walk's first of them (by the tree's order) must be the answer.
// They arrive one step apart, last made first, so the tree's order is not the table's.
TEST_F(RayTableTest, ManyTwinsHitAtOneDistanceMatchTheWalk) {
  buildPile();
  std::vector<SceneObject*> stack;
  for (int i = 0; i < 12; ++i) {
    SceneObject& t = world.createObject("Stacked" + std::to_string(i));
    t.setLayer(8);
    t.setPosition(Vec3(-8 + float(i), 6, 8));
    t.add<CapsuleCollider>();
    Rigidbody& rb = t.add<Rigidbody>();
    rb.useGravity = false;  // they stay where they are put
    stack.push_back(&t);
  }
  step();
  for (size_t i = stack.size(); i-- > 0;) {
    stack[i]->setPosition(Vec3(-5, 6, -5));
    step();
  }
  const physics::RayTableStats before = rayTableStats();
  for (int i = 0; i < 400; ++i) {
    const Vec3 at = stack[0]->position() + Vec3(uni(-0.5f, 0.5f), uni(-1.5f, 1.5f), uni(-0.5f, 0.5f));
    const Vec3 aim = glm::normalize(Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)));
    expectSame(at - aim * uni(2, 30), aim, 200, i % 2 ? kDefaultRayMask : ~0u, "towards the stack " + std::to_string(i));
  }
  for (SceneObject* o : stack) ASSERT_EQ(o->position(), stack[0]->position());
  EXPECT_GT(rayTableStats().ties - before.ties, 100u) << "the stack was not hit as one";
}

// Game code moves bodies between rays (respawns): the table takes them in without a rebuild, up
// to a few; rays must still agree with the walk near the new spots, the old ones and elsewhere.
TEST_F(RayTableTest, BodiesMovedBetweenRaysMatchTheWalk) {
  buildPile();
  const Vec3 twin = twins[0]->position();
  struct Move {
    const char* what;
    std::vector<size_t> bodies;  // of the crowd
    Vec3 to;                     // for the first; the others a step apart along X
  };
  const Move moves[] = {
      {"into the pile", {3}, {0.4f, 1.5f, -0.3f}},
      {"the same body again", {3}, {-0.8f, 2, 0.6f}},
      {"onto the twins (same pose and shape)", {1}, twin},
      {"a turned body", {11}, {1, 1.2f, 1}},
      {"out of the grid", {4}, {80, 2, 0}},
      {"a box and a sphere", {5, 9}, {-1, 1.5f, -1}},
      {"more than the table takes in", {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, {-3, 1.5f, 2}},
  };
  const uint32_t masks[] = {kDefaultRayMask, ~0u, 1u << 8, 1u << 2};
  expectSame(Vec3(0, 1.5f, -8), Vec3(0, 0, 1), 200, kDefaultRayMask, "before the moves");  // the table is built
  const physics::RayTableStats before = rayTableStats();
  for (const Move& m : moves) {
    std::vector<Vec3> from;
    for (size_t k = 0; k < m.bodies.size(); ++k) {
      SceneObject* o = crowd[m.bodies[k]];
      from.push_back(o->position());
      o->setPosition(m.to + Vec3(0.7f * float(k), 0, 0));
    }
    for (int i = 0; i < 300; ++i) {
      const size_t k = size_t(i) % m.bodies.size();
      const Vec3 to = m.to + Vec3(0.7f * float(k), 0, 0);
      const Vec3 aim = glm::normalize(Vec3(uni(-1, 1), uni(-0.5f, 0.5f), uni(-1, 1)));
      const Vec3 at = i % 3 == 0 ? to + Vec3(uni(-0.4f, 0.4f), uni(-1, 1), uni(-0.4f, 0.4f)) - aim * uni(0, 20)
                      : i % 3 == 1 ? from[k] - aim * uni(0, 10)
                                   : Vec3(uni(-4, 4), uni(0.6f, 4), uni(-4, 4));
      expectSame(at, aim, uni(1, 300), masks[size_t(i) % 4], std::string(m.what) + " " + std::to_string(i));
    }
  }
  const physics::RayTableStats& now = rayTableStats();
  EXPECT_GE(now.patches - before.patches, 6u) << "the moves were not patched in";
  EXPECT_GE(now.rebuilds - before.rebuilds, 1u) << "too many moves did not rebuild";
  EXPECT_GT(now.fromTable - before.fromTable, (now.casts - before.casts) / 4) << "the table took too few rays";
  EXPECT_GT(now.ties, before.ties) << "the moved twin was never hit with the others";
}
}  // namespace
}  // namespace physics_test
