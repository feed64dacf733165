// Bodies on layers the matrix ignores form no broadphase pairs; when the switch is undone or a
// body changes layer, their pairs are found again at once, even for bodies that never move (Bullet
// itself looks for new pairs only when a body leaves its fattened bounds).
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
class LayerPairsTest : public PhysicsFixture {
 protected:
  // Two floating capsules that overlap by 0.4 side by side, at rest.
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
  void makePair(int layerA, int layerB) {
    Rigidbody& ra = capsuleBody("A", Vec3(0, 5, 0), layerA);
    Rigidbody& rb = capsuleBody("B", Vec3(0.6f, 5, 0), layerB);
    ra.useGravity = rb.useGravity = false;
    ra.freezeRotation = rb.freezeRotation = true;
    a = &ra.object();
    b = &rb.object();
  }
  float gap() const { return b->position().x - a->position().x; }
};

TEST_F(LayerPairsTest, IgnoredPairStaysPutAndCollidesOnceRestored) {
  physics->ignoreLayerCollision(8, 8);
  makePair(8, 8);
  step(30);
  EXPECT_FLOAT_EQ(gap(), 0.6f) << "ignored layers: no contact";
  physics->ignoreLayerCollision(8, 8, false);
  step(30);
  EXPECT_GT(gap(), 0.9f) << "restored: pushed apart without either body moving first";
  // Ignored again: the pair is dropped, so nothing pushes them any more.
  physics->ignoreLayerCollision(8, 8);
  a->setPosition(Vec3(0, 5, 0));
  b->setPosition(Vec3(0.6f, 5, 0));
  Rigidbody* bodies[] = {a->get<Rigidbody>(), b->get<Rigidbody>()};
  for (Rigidbody* r : bodies) r->setVelocity(Vec3(0));
  step(30);
  EXPECT_FLOAT_EQ(gap(), 0.6f);
}

TEST_F(LayerPairsTest, ABodyMovedToAnotherLayerCollidesAtOnce) {
  physics->ignoreLayerCollision(8, 8);
  makePair(8, 8);
  step(10);
  EXPECT_FLOAT_EQ(gap(), 0.6f);
  b->setLayer(0);
  step(30);
  EXPECT_GT(gap(), 0.9f) << "8 and 0 collide";
  // And back onto an ignored layer pair while overlapping: no contact from then on.
  b->setPosition(Vec3(0.6f, 5, 0));
  a->setPosition(Vec3(0, 5, 0));
  a->get<Rigidbody>()->setVelocity(Vec3(0));
  b->get<Rigidbody>()->setVelocity(Vec3(0));
  b->setLayer(8);
  step(30);
  EXPECT_FLOAT_EQ(gap(), 0.6f);
}
}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {
class StaticBatchTest : public PhysicsFixture {};

// A large batch of statics joins without each one looking for its pairs; a resting body that one
// of them now overlaps must still meet it at once.
TEST_F(StaticBatchTest, ARestingBodyMeetsAStaticOfALargeBatch) {
  Rigidbody& rb = capsuleBody("Floater", Vec3(0, 5, 0));
  rb.useGravity = false;
  rb.freezeRotation = true;
  step(10);  // settled in the world, its bounds no longer change
  for (int i = 0; i < 1500; ++i) box("Far", Vec3(float(i % 50) * 3, -50, 100 + float(i / 50) * 3), Vec3(1));
  box("Wall", Vec3(0.9f, 5, 0), Vec3(1, 4, 4));  // overlaps the capsule by 0.1
  step(30);
  EXPECT_LT(rb.object().position().x, -0.05f) << "pushed out of the new wall";
}
}  // namespace
}  // namespace physics_test
