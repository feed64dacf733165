#pragma once
// A tiny test world: a World with its physics system, helpers to make roofs and runners,
// and a recorder of physics events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace physics_test {
using namespace engine;

/// Records the physics events its object receives.
class EventRecorder : public Component {
 public:
  std::vector<std::string> ended, entered;
  void onContactEnded(SceneObject& other) override { ended.push_back(other.name()); }
  void onTriggerEntered(SceneObject& trigger) override { entered.push_back(trigger.name()); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld* physics = nullptr;

  PhysicsFixture() {
    Log::setEcho(false);
    registerPhysicsTypes();
    physics = static_cast<PhysicsWorld*>(&world.addSystem(std::make_unique<PhysicsWorld>()));
  }

  float dt() const { return world.clock().fixedDeltaTime(); }
  /// Runs n frames of exactly one physics step each.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(dt());
  }

  SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false,
                   SceneObject* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.setLayer(layer);
    o.setPosition(pos);
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;  // fields are read when the collider joins the simulation
    return o;
  }

  /// A runner-like body: capsule of radius 0.5 and height 2, its centre at `pos`.
  Rigidbody& capsuleBody(const std::string& name, Vec3 pos, int layer = 0) {
    SceneObject& o = world.createObject(name);
    o.setLayer(layer);
    o.setPosition(pos);
    o.add<CapsuleCollider>();
    return o.add<Rigidbody>();
  }

  RaycastHit ray(Vec3 from, Vec3 dir, float len = 100, uint32_t mask = kDefaultRayMask) {
    RaycastHit h;
    Physics::raycast(from, dir, len, h, mask);
    return h;
  }
  std::string hitName(Vec3 from, Vec3 dir, float len = 100, uint32_t mask = kDefaultRayMask) {
    RaycastHit h = ray(from, dir, len, mask);
    return h.object ? h.object->name() : "";
  }
};
}  // namespace physics_test
