// Long courses: a large batch of statics joins the broadphase's fixed set at once. Rays, bodies,
// triggers, removals and later batches must behave as on a course built in small batches.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
constexpr int kBoxes = 1500;  // above the batch size from which statics join the fixed set at once

float heightOf(int i) { return 2.f + float(i * 7 % 5); }
Vec3 centreOf(int i, float x0 = 0) { return Vec3(x0 + float(i % 3 - 1) * 4.f, heightOf(i) / 2, float(i / 3) * 6.f); }

class LongCourseTest : public PhysicsFixture {
 protected:
  std::vector<SceneObject*> boxes;
  // Boxes first..last in rows of three along z; `perFrame` of them join per frame.
  void course(int first, int last, int perFrame, float x0 = 0) {
    for (int i = first; i < last; ++i) {
      boxes.push_back(&box("B" + std::to_string(i), centreOf(i, x0), Vec3(3, heightOf(i), 4)));
      if ((i - first + 1) % perFrame == 0) step();
    }
    step();
  }
  struct Probe {
    std::string name;
    float distance;
  };
  // Down onto every box's centre and along each row from behind the course, plus slanted rays.
  std::vector<Probe> probes(float x0 = 0) {
    std::vector<Probe> out;
    auto cast = [&](Vec3 from, Vec3 dir, float len) {
      RaycastHit h = ray(from, dir, len);
      out.push_back({h.object ? h.object->name() : "", h.object ? h.distance : -1});
    };
    for (int i = 0; i < kBoxes; i += 7) cast(centreOf(i, x0) + Vec3(0.3f, 20, -0.2f), Vec3(0, -1, 0), 40);
    for (int col = 0; col < 3; ++col)
      for (float y : {0.5f, 2.5f, 4.5f}) cast(Vec3(x0 + float(col - 1) * 4.f, y, -10), Vec3(0, 0, 1), 5000);
    for (int k = 0; k < 60; ++k) cast(Vec3(x0 - 8, 9, float(k) * 50), glm::normalize(Vec3(1, -0.6f, 0.3f)), 40);
    return out;
  }
};

TEST_F(LongCourseTest, RaysSeeTheSameCourseAsOneBuiltInSmallBatches) {
  course(0, kBoxes, kBoxes);
  const std::vector<Probe> large = probes();

  World small;
  PhysicsWorld& ps = static_cast<PhysicsWorld&>(small.addSystem(std::make_unique<PhysicsWorld>()));
  for (int i = 0; i < kBoxes; ++i) {
    SceneObject& o = small.createObject("B" + std::to_string(i));
    o.setPosition(centreOf(i));
    o.add<BoxCollider>().size = Vec3(3, heightOf(i), 4);
    if (i % 300 == 299) small.frame(dt());
  }
  small.frame(dt());
  const std::vector<Probe> reference = probes();  // the newest world is the current one
  ASSERT_EQ(ps.colliderCount(), size_t(kBoxes));
  ASSERT_EQ(large.size(), reference.size());
  for (size_t i = 0; i < large.size(); ++i) {
    EXPECT_EQ(large[i].name, reference[i].name) << "probe " << i;
    EXPECT_EQ(large[i].distance, reference[i].distance) << "probe " << i;
  }
  // The down rays measure the box tops exactly.
  EXPECT_EQ(large[0].name, "B0");
  EXPECT_NEAR(large[0].distance, 20 + heightOf(0) / 2 - heightOf(0), 1e-4f);
}

TEST_F(LongCourseTest, BodiesAndTriggersMeetTheBatchAndItChangesLaterLikeAnyStatic) {
  // A body already falling when the course arrives, one made with it, a gate on the first one's way.
  const int under = 700;
  Rigidbody& early = capsuleBody("Early", centreOf(under) + Vec3(0, 12, 0));
  auto& rec = early.object().add<EventRecorder>();
  step();
  box("Gate", centreOf(under) + Vec3(0, 7, 0), Vec3(2), 0, true);
  Rigidbody& late = capsuleBody("Late", centreOf(under + 1) + Vec3(0, 6, 0));
  course(0, kBoxes, kBoxes);
  step(150);
  const float top = heightOf(under), topLate = heightOf(under + 1);
  EXPECT_NEAR(early.object().position().y, top + 1, 0.05f) << "rests on the box it fell onto";
  EXPECT_NEAR(late.object().position().y, topLate + 1, 0.05f);
  EXPECT_EQ(rec.entered, std::vector<std::string>{"Gate"});

  // A removed box is gone for rays; a moved one is found where it went.
  const Vec3 above = centreOf(900) + Vec3(0, 20, 0);
  world.destroy(*boxes[900]);
  boxes[902]->setPosition(centreOf(902) + Vec3(0, 0, 5000));
  step();
  EXPECT_EQ(hitName(above, Vec3(0, -1, 0), 40), "");
  EXPECT_EQ(hitName(centreOf(902) + Vec3(0, 20, 5000), Vec3(0, -1, 0), 40), "B902");
  EXPECT_EQ(hitName(centreOf(902) + Vec3(0, 20, 0), Vec3(0, -1, 0), 40), "");

  // A second long course beside the first: both are seen.
  course(0, kBoxes, kBoxes, 100);
  EXPECT_EQ(physics->colliderCount(), size_t(2 * kBoxes + 2));  // one box gone; the gate and two capsules
  EXPECT_EQ(hitName(centreOf(1200, 100) + Vec3(0, 20, 0), Vec3(0, -1, 0), 40), "B1200");
  EXPECT_EQ(hitName(centreOf(1200) + Vec3(0, 20, 0), Vec3(0, -1, 0), 40), "B1200");
  step(20);
  EXPECT_NEAR(early.object().position().y, top + 1, 0.05f) << "still resting";
}
}  // namespace
}  // namespace physics_test
