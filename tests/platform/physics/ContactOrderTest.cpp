// The solver's results depend only on the bodies and their contacts, never on the history of the
// broadphase's pair cache: pairs that came and went (a body passing through others on an ignored
// layer pair) leave every pose bit for bit as without them.
#include <memory>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct Crowd {
  std::unique_ptr<World> world;
  PhysicsWorld* physics = nullptr;
  std::vector<SceneObject*> runners;
  SceneObject* passer = nullptr;
};

// Runners standing across the seams of touching roofs (each touches two boxes, so the order of
// its contacts matters to the solver), pressed together in a row. With `passer`, a body on
// layer 9 (which layer 8 ignores) sweeps through the row: its pairs with the runners are made and
// dropped as it goes.
Crowd makeCrowd(bool passer) {
  Crowd c;
  c.world = std::make_unique<World>();
  c.physics = static_cast<PhysicsWorld*>(&c.world->addSystem(std::make_unique<PhysicsWorld>()));
  c.physics->ignoreLayerCollision(8, 9);
  World& w = *c.world;
  for (int i = 0; i < 8; ++i) {
    SceneObject& roof = w.createObject("Roof");
    roof.setPosition(Vec3(-7 + 2.f * float(i), 0, 0));
    roof.add<BoxCollider>().size = Vec3(2, 2, 12);
  }
  for (int i = 0; i < 12; ++i) {
    SceneObject& o = w.createObject("Runner");
    o.setLayer(8);
    o.setPosition(Vec3(-6 + 0.95f * float(i % 7), 2.1f + 0.3f * float(i / 7), -3 + 1.1f * float(i)));
    o.add<CapsuleCollider>();
    auto& rb = o.add<Rigidbody>();
    rb.setVelocity(Vec3(0.7f * float(i % 3) - 0.7f, 0, 1.5f - 0.3f * float(i % 5)));
    c.runners.push_back(&o);
  }
  if (passer) {
    SceneObject& o = w.createObject("Passer");
    o.setLayer(9);
    o.setPosition(Vec3(-9, 2.5f, -4));
    o.add<SphereCollider>();
    auto& rb = o.add<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(6, 0, 4));
    c.passer = &o;
  }
  return c;
}

TEST(ContactOrderTest, PairsThatCameAndWentLeaveTheResultsBitForBit) {
  Log::setEcho(false);
  registerPhysicsTypes();
  Crowd plain = makeCrowd(false);
  Crowd churned = makeCrowd(true);
  for (int step = 0; step < 240; ++step) {
    plain.world->frame(0.02f);
    churned.world->frame(0.02f);
    for (size_t i = 0; i < plain.runners.size(); ++i) {
      const Vec3 a = plain.runners[i]->position(), b = churned.runners[i]->position();
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z)
          << "runner " << i << " at step " << step << ": " << a.x << " " << a.y << " " << a.z << " vs " << b.x << " "
          << b.y << " " << b.z;
    }
  }
  EXPECT_GT(churned.passer->position().x, 9.f) << "the passer crossed the whole row";
}
}  // namespace
}  // namespace physics_test
