// Bodies and colliders joining and leaving the simulation, scene loading, determinism.
#include <cstring>

#include "PhysicsFixture.h"
#include "platform/core/SceneLoader.h"

namespace physics_test {
namespace {
// Checks that bodies and colliders enter and leave the simulation with their objects, and that
// repeated runs give the same floats. The first tests switch off, destroy, load or unload
// something, then ask by ray casts and the physics system's counts what is left, often with no
// step in between. The rest build a scene in code, push its bodies for a fixed number of steps and
// collect a trace, which is compared with one from another world or from the same world after
// unloadScene.
class LifecycleTest : public PhysicsFixture {};

TEST_F(LifecycleTest, DeactivatedObjectsLeaveAndReturn) {
  SceneObject& roof = box("Roof", Vec3(0), Vec3(4, 2, 4));
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 10, 0));
  rb.useGravity = false;
  rb.setVelocity(Vec3(0, 0, 1));
  step();
  roof.setActive(false);
  EXPECT_EQ(hitName(Vec3(0, 5, 0), Vec3(0, -1, 0)), "") << "gone at once";
  rb.object().setActive(false);
  EXPECT_EQ(physics->bodyCount(), 0u);
  EXPECT_EQ(hitName(Vec3(0, 20, 0), Vec3(0, -1, 0)), "");
  roof.setActive(true);
  rb.object().setActive(true);
  // This ray starts at y = 5, under the runner at y = 10, so it can only meet the roof; no step
  // has run since both came back.
  EXPECT_EQ(hitName(Vec3(0, 5, 0), Vec3(0, -1, 0)), "Roof");
  step();
  EXPECT_NEAR(rb.velocity().z, 1.f, 1e-6f) << "the velocity survives deactivation";
}

TEST_F(LifecycleTest, ColliderOrderAndRemovedBodies) {
  // Collider added before the body: it still becomes the body's shape.
  SceneObject& o = world.createObject("Runner");
  o.setPosition(Vec3(0, 10, 0));
  o.add<CapsuleCollider>();
  auto& rb = o.add<Rigidbody>();
  step(10);
  EXPECT_LT(o.position().y, 9.9f) << "falls as one body";
  EXPECT_EQ(physics->bodyCount(), 1u);
  EXPECT_EQ(physics->colliderCount(), 1u);
  // Without its body the collider stays as a static one.
  world.destroy(rb);
  // Taken after the body is destroyed, so a collider that still fell would show as a difference
  // over the ten steps.
  const float y = o.position().y;
  step(10);
  EXPECT_FLOAT_EQ(o.position().y, y);
  EXPECT_EQ(hitName(Vec3(0, 20, 0), Vec3(0, -1, 0)), "Runner");
}

TEST_F(LifecycleTest, DestroyingATouchedObjectIsSafe) {
  SceneObject& roof = box("Roof", Vec3(0), Vec3(4, 2, 4));
  Rigidbody& rb = capsuleBody("Runner", Vec3(0, 2.02f, 0));
  auto& rec = rb.object().add<EventRecorder>();
  step(20);
  world.destroy(roof);
  step(20);  // the pair went with the roof: no event about a freed object
  EXPECT_TRUE(rec.ended.empty());
  // The capsule rested at y = 2, the roof top at 1 plus half its height; sinking below 1.5 shows
  // that nothing still holds it.
  EXPECT_LT(rb.object().position().y, 1.5f);
}

TEST_F(LifecycleTest, SceneFieldsLoadByName) {
  // Roof spans y = -2 to 0 because its centre is offset by -1, Ramp is one triangle at y = -10,
  // and Runner reaches from 3.5 to 6.5; the distances below follow from these.
  const char* scene = R"({"objects": [
    {"name": "Roof", "layer": 3, "components": [{"type": "BoxCollider", "size": [4, 2, 4], "center": [0, -1, 0]}]},
    {"name": "Gate", "position": [0, 0, 10], "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]},
    {"name": "Ramp", "position": [0, -10, 0], "components": [{"type": "MeshCollider",
       "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5]], "indices": [0, 1, 2]}]},
    {"name": "Runner", "position": [0, 5, 0], "components": [
       {"type": "Rigidbody", "mass": 2, "drag": 0.5, "useGravity": false, "isKinematic": false, "freezeRotation": true},
       {"type": "CapsuleCollider", "radius": 0.4, "height": 3}]}]})";
  SceneLoader(world).loadSceneJson(scene, "physics.json");
  auto* rb = world.find("Runner")->get<Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_FLOAT_EQ(rb->mass, 2);
  EXPECT_FLOAT_EQ(rb->drag, 0.5f);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_NEAR(ray(Vec3(0, 20, 0), Vec3(0, -1, 0)).distance, 13.5f, 1e-5f) << "capsule top at 6.5";
  EXPECT_NEAR(ray(Vec3(3, 20, -3), Vec3(0, -1, 0)).distance, 30.f, 1e-5f) << "mesh";
  EXPECT_EQ(hitName(Vec3(3, 20, -3), Vec3(0, -1, 0), 100, 1u << 3), "") << "layer 3 only: the mesh is on layer 0";
  EXPECT_NEAR(ray(Vec3(1, 20, 1), Vec3(0, -1, 0), 100, 1u << 3).distance, 20.f, 1e-5f) << "box top at 0 (centre offset)";
  EXPECT_EQ(hitName(Vec3(3, -5, -3), Vec3(0, -1, 0)), "Ramp");
  // Gate is a trigger, yet a ray with the default mask finds it.
  EXPECT_EQ(hitName(Vec3(0, 0, 20), Vec3(0, 0, -1)), "Gate");
}

TEST_F(LifecycleTest, KeptBodiesSurviveASceneLoad) {
  box("Roof", Vec3(0), Vec3(4, 2, 4));
  Rigidbody& rb = capsuleBody("Audio", Vec3(0, 20, 0));
  rb.useGravity = false;
  world.keepAcrossLoads(rb.object());
  step(5);
  world.unloadScene();
  EXPECT_EQ(physics->bodyCount(), 1u);
  EXPECT_EQ(physics->colliderCount(), 1u);
  EXPECT_EQ(hitName(Vec3(0, 30, 0), Vec3(0, -1, 0), 100), "Audio");
  EXPECT_EQ(hitName(Vec3(3, 30, 0), Vec3(0, -1, 0), 100), "") << "the roof went with the scene";
}

// --- determinism ----------------------------------------------------------------------

// A small race: roofs with a gap, runners pushed forward, colliding and landing.
std::vector<float> runRace(World& w, int steps) {
  // Roofs 10 long set 14 apart leave gaps of 4, and the tops step down by 1: y = 1, 0, -1.
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = w.createObject("Building" + std::to_string(i));
    o.setPosition(Vec3(0, float(-i), float(i) * 14));
    o.add<BoxCollider>().size = Vec3(8, 2, 10);
  }
  std::vector<Rigidbody*> runners;
  for (int i = 0; i < 6; ++i) {
    SceneObject& o = w.createObject("Runner" + std::to_string(i));
    // Runner 4 starts at (0, 4.6, -1.8), close above runner 1 at (0, 2.5, -2.7); the crowding
    // brings contacts between runners into the trace.
    o.setPosition(Vec3(float(i % 3) - 1, 2.5f + float(i / 3) * 2.1f, float(i) * 0.3f - 3));
    o.add<CapsuleCollider>();
    auto& rb = o.add<Rigidbody>();
    rb.drag = 0.1f * float(i);
    runners.push_back(&rb);
  }
  std::vector<float> trace;
  for (int s = 0; s < steps; ++s) {
    for (size_t i = 0; i < runners.size(); ++i) {
      Rigidbody& rb = *runners[i];
      rb.addForce(rb.object().forward() * (30.f + float(i)));
      RaycastHit h;
      // Lets a ray query steer the motion: on every 25th step a runner with no hit within 1.5
      // below its centre gets a push, so a differing hit can change the trace.
      if (!Physics::raycast(rb.object().position(), Vec3(0, -1, 0), 200, h) || h.distance > 1.5f) {
        if (s % 25 == 0) rb.addImpulse(Vec3(0, 4, 1));
      }
    }
    w.frame(w.clock().fixedDeltaTime());
    for (auto* rb : runners) {
      const Vec3 p = rb->object().position(), v = rb->velocity();
      trace.insert(trace.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
    }
  }
  return trace;
}

// Compares bits, so 0 and -0 differ where == would call them equal. The size test comes first
// because memcmp reads a.size() floats from both.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(LifecycleTest, SeededRunIsBitIdenticalInAFreshWorldAndAfterAReload) {
  const std::vector<float> first = runRace(world, 300);
  ASSERT_FALSE(first.empty());
  {
    World other;
    other.addSystem(std::make_unique<PhysicsWorld>());
    EXPECT_TRUE(sameBits(runRace(other, 300), first)) << "second world";
  }
  // Clears the first run's objects, which would otherwise stand in the second run's way.
  world.unloadScene();
  EXPECT_TRUE(sameBits(runRace(world, 300), first)) << "after a scene reload";
}
// Three hundred bodies standing on one roof, pushed about: a contact manifold each, more than a
// fresh world's first pools hold (the rest come from the heap).
std::vector<float> runPile(World& w, int steps) {
  SceneObject& roof = w.createObject("Roof");
  roof.setPosition(Vec3(0, -1, 0));
  roof.add<BoxCollider>().size = Vec3(40, 2, 40);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = w.createObject("Body" + std::to_string(i));
    // Twenty to a row, 1.8 apart and 0.05 above the roof: x runs from -17 to 17.2 and z from -13
    // to 12.2, inside the roof's 20 either way, with 0.8 between neighbouring capsules.
    o.setPosition(Vec3(float(i % 20) * 1.8f - 17, 1.05f, float(i / 20) * 1.8f - 13));
    o.add<CapsuleCollider>();
    bodies.push_back(&o.add<Rigidbody>());
  }
  std::vector<float> trace;
  for (int s = 0; s < steps; ++s) {
    // The push depends only on the index, so both runs get the same one: body 0 gets (-3, 0, -2),
    // body 17 gets none.
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->addForce(Vec3(float(i % 7) - 3, 0, float(i % 5) - 2));
    w.frame(w.clock().fixedDeltaTime());
    for (auto* rb : bodies) {
      const Vec3 p = rb->object().position();
      trace.insert(trace.end(), {p.x, p.y, p.z});
    }
  }
  return trace;
}

TEST_F(LifecycleTest, APileBeyondTheFirstPoolsRunsAsInAWorldSizedForIt) {
  // The first world's pools are small and overflow to the heap; the world made at the reload has
  // pools sized from the first one's peak. Where the manifolds live must not change a result.
  const std::vector<float> first = runPile(world, 60);
  world.unloadScene();
  EXPECT_TRUE(sameBits(runPile(world, 60), first));
}
}  // namespace
}  // namespace physics_test
