// Bodies: velocity changes from impulses, forces, drag and gravity; teleports; rotation lock;
// no sleeping.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {
// Checks how bodies answer to their inputs by setting them up through the shared fixture, stepping
// the world and comparing velocity, position or rotation. Impulses and velocities apply at once,
// while forces, gravity and drag take effect in the step, so the order of writes, reads and steps
// matters in each test. Ray casts serve as a second view, showing that the simulated shape is
// where the scene object says it is.
class BodyTest : public PhysicsFixture {};

// The tolerance grows with the expected length but never falls below 1e-5: a vector of length 100
// may be off by 1e-3 per axis.
void expectVec(const Vec3& got, const Vec3& want, const char* what) {
  const float tol = 1e-5f * std::max(1.f, glm::length(want));
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

TEST_F(BodyTest, ImpulseForceDragAndGravityChangeVelocityExactly) {
  struct Case {
    float mass;
    Vec3 v0, impulse, force;
    float drag;
    bool gravity;
  };
  const Case cases[] = {
      {1, Vec3(0), Vec3(0, 3, 0), Vec3(0), 0, false},
      {2.5f, Vec3(1, 2, 3), Vec3(0, 0, 10), Vec3(0), 0, false},
      {2.5f, Vec3(0), Vec3(0), Vec3(0, 0, 400), 0, false},
      {0.7f, Vec3(0, 0, 4), Vec3(0, 1, 0), Vec3(0, 200, 50), 0, true},
      {1, Vec3(0, 0, 10), Vec3(0), Vec3(0, 0, 30), 2, false},
      {3, Vec3(5, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 90), 0.5f, true},
  };
  const Vec3 g = physics->settings().gravity;
  std::vector<Rigidbody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Bodies stand 10 apart and high up, so no contact disturbs the velocities.
    Rigidbody& rb = capsuleBody("B" + std::to_string(i), Vec3(float(i) * 10, 100, 0));
    rb.mass = cases[i].mass;
    rb.drag = cases[i].drag;
    rb.useGravity = cases[i].gravity;
    bodies.push_back(&rb);
  }
  std::vector<Vec3> before(bodies.size()), want(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Case& c = cases[i];
    Rigidbody& rb = *bodies[i];
    rb.setVelocity(c.v0);
    rb.addImpulse(c.impulse);
    expectVec(rb.velocity(), c.v0 + c.impulse / c.mass, "impulse acts at once");
    rb.addForce(c.force);
    expectVec(rb.velocity(), c.v0 + c.impulse / c.mass, "a force waits for the step");
    // Force and gravity are added first and drag then divides the sum. With a 0.02 s step, the
    // fifth case gives 10 + 30 * 0.02 = 10.6, then 10.6 / 1.04, about 10.19.
    const Vec3 v = c.v0 + c.impulse / c.mass + (c.force / c.mass + (c.gravity ? g : Vec3(0))) * dt();
    want[i] = v / (1 + c.drag * dt());
    before[i] = rb.object().position();
  }
  step();
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    expectVec(bodies[i]->velocity(), want[i], "after one step");
    // The position advances by the velocity after the step, not by the one before it.
    expectVec(bodies[i]->object().position(), before[i] + want[i] * dt(), "moved by the new velocity");
  }
  // The force lasted one step only.
  step();
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // Starts from the first step's result and leaves the force out; a force that was kept would
    // show up here.
    const Vec3 v = (want[i] + (cases[i].gravity ? g : Vec3(0)) * dt()) / (1 + cases[i].drag * dt());
    expectVec(bodies[i]->velocity(), v, "second step");
  }
}

TEST_F(BodyTest, SettingThePositionMovesTheBodyAndKeepsItsVelocity) {
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 50, 0));
  rb.useGravity = false;
  rb.setVelocity(Vec3(0, 0, 5));
  step(3);
  // Also sets z back to 0 after three steps of travel, so the single step that follows must end at
  // exactly 5 * dt.
  rb.object().setPosition(Vec3(10, 50, 0));
  step();
  expectVec(rb.velocity(), Vec3(0, 0, 5), "velocity kept");
  expectVec(rb.object().position(), Vec3(10, 50, 5 * dt()), "moved on from the new place");
  EXPECT_EQ(hitName(Vec3(10, 60, 0.1f), Vec3(0, -1, 0)), "Runner") << "rays see the body at its new place";
}

TEST_F(BodyTest, FrozenRotationHoldsWhenLandingOnAnEdge) {
  // Two crates land with their centre beyond a roof's edge: the free one tips over it.
  Rigidbody* crates[2];
  for (int i = 0; i < 2; ++i) {
    box("Roof" + std::to_string(i), Vec3(0, 0, 8.f * float(i)), Vec3(4, 2, 4));
    SceneObject& o = world.createObject("Crate" + std::to_string(i));
    // The roof reaches to x = 2, so the crate's centre lies 0.3 beyond its edge.
    o.setPosition(Vec3(2.3f, 1.6f, 8.f * float(i)));
    o.add<BoxCollider>();
    crates[i] = &o.add<Rigidbody>();
  }
  // Only the second crate is changed; the first relies on rotation being frozen by default.
  crates[1]->freezeRotation = false;
  step(40);
  // A w of 1 or -1 both mean no rotation, hence the absolute value. The 0.99 below corresponds to
  // a turn of roughly 16 degrees.
  EXPECT_FLOAT_EQ(std::fabs(crates[0]->object().rotation().w), 1.f) << "frozen body turned";
  EXPECT_LT(std::fabs(crates[1]->object().rotation().w), 0.99f) << "the free body should tip (fixture check)";
}

TEST_F(BodyTest, RestingBodyNeverSleeps) {
  box("Roof", Vec3(0, 0, 0), Vec3(20, 2, 20));
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 2.05f, 0));
  step(200);  // 4 s at rest
  const Vec3 p = rb.object().position();
  EXPECT_NEAR(p.y, 2.0f, 0.05f);
  rb.setVelocity(Vec3(0, 0, 3));
  step();
  // One step at speed 3 covers about 0.06; half of that is enough to prove the body woke at once
  // and leaves room for friction.
  EXPECT_GT(rb.object().position().z, p.z + 0.03f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsObjectAndIgnoresGravity) {
  Rigidbody& rb = capsuleBody("Lift", Vec3(0, 5, 0));
  rb.isKinematic = true;
  step(10);
  // Gravity was not switched off, so the unchanged height comes from the kinematic flag.
  EXPECT_FLOAT_EQ(rb.object().position().y, 5.f);
  rb.object().setPosition(Vec3(0, 8, 0));
  step();
  EXPECT_EQ(hitName(Vec3(0, 20, 0), Vec3(0, -1, 0)), "Lift");
  // The capsule's top is at 8 + 1 = 9, and 20 - 9 = 11.
  EXPECT_NEAR(ray(Vec3(0, 20, 0), Vec3(0, -1, 0)).distance, 11.f, 1e-4f);
}

TEST_F(BodyTest, NonFiniteInputsAreRejectedWithALogLine) {
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 50, 0));
  rb.useGravity = false;
  rb.setVelocity(Vec3(1, 0, 0));
  Log::clear();
  rb.setVelocity(Vec3(NAN, 0, 0));
  rb.addImpulse(Vec3(0, INFINITY, 0));
  rb.addForce(Vec3(0, 0, NAN));
  // A force acts only in a step, so a bad one would not show before this. Gravity is off, leaving
  // the velocity nothing else to change it.
  step();
  expectVec(rb.velocity(), Vec3(1, 0, 0), "unchanged");
  EXPECT_TRUE(Log::contains("Rigidbody on 'Runner': ignored a velocity that is not a finite number"));
}
}  // namespace
}  // namespace physics_test
