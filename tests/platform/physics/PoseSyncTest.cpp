// Static colliders follow their objects: only those on or below an object whose pose was set are
// compared, plus those riding on a body; a freed object in the world's list falls back to all.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
class PoseSyncTest : public PhysicsFixture {
 protected:
  float down(Vec3 at) { return ray(at + Vec3(0, 20, 0), Vec3(0, -1, 0), 40).distance; }
};

TEST_F(PoseSyncTest, MovedStaticsAndTheirChildrenFollowWhileOthersStay) {
  SceneObject& camera = world.createObject("Camera");  // moves every frame, as the game's does
  SceneObject& group = world.createObject("Group");
  box("Child", Vec3(0), Vec3(2), 0, false, &group);
  SceneObject& lone = box("Lone", Vec3(10, 0, 0), Vec3(2));
  for (int i = 0; i < 50; ++i) box("Still" + std::to_string(i), Vec3(-10, 0, float(i) * 3), Vec3(2));
  step();
  for (int i = 1; i <= 3; ++i) {
    camera.setPosition(Vec3(0, 0, float(i)));
    group.setPosition(Vec3(0, float(i), 0));
    lone.setLocalPosition(Vec3(10, -float(i), 0));
    step();
    EXPECT_EQ(hitName(Vec3(0, 20, 0), Vec3(0, -1, 0), 40), "Child");
    EXPECT_NEAR(down(Vec3(0)), 19.f - float(i), 1e-4f) << "the child moved with its parent";
    EXPECT_NEAR(down(Vec3(10, 0, 0)), 19.f + float(i), 1e-4f);
    EXPECT_NEAR(down(Vec3(-10, 0, 30)), 19.f, 1e-4f);
  }
  // Set between steps and cast at once, before any step.
  group.setPosition(Vec3(0, 10, 0));
  EXPECT_NEAR(down(Vec3(0)), 9.f, 1e-4f);
}

TEST_F(PoseSyncTest, AFreedMoverStillLeavesEveryStaticInPlace) {
  SceneObject& a = box("A", Vec3(0), Vec3(2));
  SceneObject& b = box("B", Vec3(10, 0, 0), Vec3(2));
  step();
  a.setPosition(Vec3(0, 5, 0));
  b.setPosition(Vec3(10, 5, 0));
  world.destroy(b);
  world.frame(dt());  // b is freed at the frame's end, before the physics looked at the moves
  a.setPosition(Vec3(0, 3, 0));
  step();
  EXPECT_NEAR(down(Vec3(0)), 16.f, 1e-4f);
  EXPECT_EQ(hitName(Vec3(10, 20, 0), Vec3(0, -1, 0), 40), "");
}

TEST_F(PoseSyncTest, AStaticMeshRidingOnABodyIsPlacedWhenOtherPosesAreSet) {
  // A mesh under a body stays static; it is re-placed at the body's pose on the next pose sync.
  Rigidbody& body = capsuleBody("Carrier", Vec3(0, 10, 0));
  body.useGravity = true;
  SceneObject& m = world.createObject("Plate", &body.object());
  m.setLocalPosition(Vec3(0, 3, 0));
  auto& mesh = m.add<MeshCollider>();
  mesh.vertices = {Vec3(-2, 0, -2), Vec3(2, 0, -2), Vec3(2, 0, 2), Vec3(-2, 0, 2)};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  SceneObject& other = world.createObject("Other");
  step(10);  // falls; nothing else moves
  const float y = body.object().position().y;
  ASSERT_LT(y, 9.9f);
  other.setPosition(Vec3(1));
  EXPECT_NEAR(ray(Vec3(1, 20, 1), Vec3(0, -1, 0), 40).distance, 20 - (y + 3), 1e-3f);
}
}  // namespace
}  // namespace physics_test
