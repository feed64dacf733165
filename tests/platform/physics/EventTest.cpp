// Physics events and the layer collision switch.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
// Steps a small world and checks which physics events its objects are told of, by name and in
// order. A test places boxes and capsules, adds an EventRecorder to the object with the body, sets
// a velocity or moves the body by hand, then steps and reads the recorder's lists. The lists are
// never cleared, so the expected vectors count repeats as well as names.
class EventTest : public PhysicsFixture {};

TEST_F(EventTest, TriggerEnteredOncePerEntry) {
  box("Finish", Vec3(0, 0, 10), Vec3(4, 4, 2), 14, true);
  Rigidbody& rb = capsuleBody("Runner", Vec3(0));
  rb.useGravity = false;
  auto& rec = rb.object().add<EventRecorder>();
  rb.setVelocity(Vec3(0, 0, 10));
  step(100);  // through the trigger, several steps inside it
  EXPECT_EQ(rec.entered, std::vector<std::string>{"Finish"});
  EXPECT_GT(rb.object().position().z, 15.f) << "a trigger does not stop the body";
  EXPECT_TRUE(rec.ended.empty()) << "a trigger makes no contacts";
  // The velocity is not set again: the trigger took none of it, and the jump out of the box makes
  // this a fresh entry.
  rb.object().setPosition(Vec3(0));
  step(100);
  EXPECT_EQ(rec.entered, (std::vector<std::string>{"Finish", "Finish"}));
}

TEST_F(EventTest, ContactEndedWhenACapsuleRunsOffABox) {
  box("Building_03", Vec3(0), Vec3(4, 2, 10));  // top at y = 1, ends at z = 5
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 2.02f, 0));
  auto& rec = rb.object().add<EventRecorder>();
  float zAtEvent = -1;
  for (int i = 0; i < 150 && zAtEvent < 0; ++i) {
    // Only z is forced; y keeps its own velocity, so gravity still holds the capsule to the roof
    // and drops it past the edge.
    rb.setVelocity(Vec3(0, rb.velocity().y, 3));
    step();
    if (!rec.ended.empty()) zAtEvent = rb.object().position().z;
  }
  ASSERT_EQ(rec.ended, std::vector<std::string>{"Building_03"});
  EXPECT_GT(zAtEvent, 4.9f) << "no spurious end while running on the roof";
  EXPECT_LT(zAtEvent, 6.5f);
  step(20);
  EXPECT_EQ(rec.ended.size(), 1u);
}

TEST_F(EventTest, OtherPartyIsTheObjectCarryingTheBody) {
  box("Ground", Vec3(0), Vec3(20, 2, 20));
  SceneObject& crate = world.createObject("Crate");
  crate.setPosition(Vec3(0, 1.5f, 0));
  auto& crateBody = crate.add<Rigidbody>();
  crateBody.mass = 50;
  // The collider sits on a child named CrateShape, but the events must name the Crate that carries
  // the Rigidbody.
  world.createObject("CrateShape", &crate).add<BoxCollider>().size = Vec3(1);
  auto& crateRec = crate.add<EventRecorder>();
  Rigidbody& ball = capsuleBody("Ball", Vec3(0, 4, 0));
  auto& ballRec = ball.object().add<EventRecorder>();
  step(50);  // the ball rests on the crate
  ball.object().setPosition(Vec3(0, 10, 0));
  ball.setVelocity(Vec3(0));
  step(3);
  EXPECT_EQ(ballRec.ended, std::vector<std::string>{"Crate"});
  EXPECT_EQ(crateRec.ended, std::vector<std::string>{"Ball"});
}

TEST_F(EventTest, SwitchedOffComponentsGetNoEvents) {
  box("Gate", Vec3(0, 0, 5), Vec3(4, 4, 1), 0, true);
  Rigidbody& rb = capsuleBody("Runner", Vec3(0));
  rb.useGravity = false;
  auto& on = rb.object().add<EventRecorder>();
  auto& off = rb.object().add<EventRecorder>();
  off.setEnabled(false);
  rb.setVelocity(Vec3(0, 0, 10));
  step(30);
  EXPECT_EQ(on.entered, std::vector<std::string>{"Gate"});
  EXPECT_TRUE(off.entered.empty());
  off.setEnabled(true);
  step(5);
  EXPECT_TRUE(off.entered.empty()) << "events are not kept for later";
}

TEST_F(EventTest, LayerEightSwitchTakesEffectAtOnceBothWays) {
  box("Roof", Vec3(0), Vec3(10, 2, 10));
  Rigidbody& bottom = capsuleBody("Bottom", Vec3(0, 2.02f, 0), 8);
  Rigidbody& top = capsuleBody("Top", Vec3(0, 4.5f, 0), 8);
  auto& rec = top.object().add<EventRecorder>();
  // Rest heights: the roof top at 1 plus half a capsule, 1, gives 2 for the lower body; its top at
  // 3 plus 1 gives 4 for the upper.
  step(50);
  EXPECT_NEAR(top.object().position().y, 4.f, 0.05f) << "stacked while layers 8 and 8 collide";
  // Runners re-apply the switch at every step.
  for (int i = 0; i < 50; ++i) {
    Physics::ignoreLayerCollision(8, 8);
    step();
  }
  EXPECT_TRUE(Physics::layerCollisionIgnored(8, 8));
  // The roof is on layer 0, so this pair must stay on or both runners would fall past it.
  EXPECT_FALSE(Physics::layerCollisionIgnored(8, 0));
  EXPECT_NEAR(top.object().position().y, 2.f, 0.05f) << "fell through the other runner onto the roof";
  EXPECT_NEAR(bottom.object().position().y, 2.f, 0.05f);
  EXPECT_EQ(rec.ended.front(), "Bottom") << "the switch ends the contact";
  Physics::ignoreLayerCollision(8, 8, false);
  top.object().setPosition(Vec3(0, 4.5f, 0));
  step(50);
  EXPECT_NEAR(top.object().position().y, 4.f, 0.05f) << "collides again once restored";
}

struct RemoveOnEntry : Component {
  // Static so that the count outlives the component that destroys itself; the test resets it
  // first.
  static inline int calls = 0;
  void onTriggerEntered(SceneObject&) override {
    ++calls;
    object().world().destroy(*this);
  }
};

TEST_F(EventTest, AHandlerMayRemoveItsComponent) {
  box("A", Vec3(0, 0, 3), Vec3(4, 4, 1), 14, true);
  // A ends at z = 3.5 and B starts at 5.5, a gap of 2 for a capsule 1 thick, so the two entries
  // are separate.
  box("B", Vec3(0, 0, 6), Vec3(4, 4, 1), 14, true);
  Rigidbody& rb = capsuleBody("Enemy", Vec3(0));
  rb.useGravity = false;
  RemoveOnEntry::calls = 0;
  rb.object().add<RemoveOnEntry>();
  auto& rec = rb.object().add<EventRecorder>();
  rb.setVelocity(Vec3(0, 0, 10));
  step(60);
  EXPECT_EQ(RemoveOnEntry::calls, 1) << "removed at its first event, it gets no second one";
  EXPECT_EQ(rec.entered, (std::vector<std::string>{"A", "B"}));
}
}  // namespace
}  // namespace physics_test
