#pragma once
// The physics system of a World: a Bullet world built from the live Rigidbody and Collider
// components, stepped once per fixed game step. Bullet stays inside PhysicsWorld*.cpp.
//
//   world.addSystem(std::make_unique<engine::PhysicsWorld>());   // before the scene is built
//
// Each simulate(dt): pending changes of bodies and colliders are applied; every dynamic body
// gets v += (gravity + F/m) * dt, then v *= 1 / (1 + drag * dt); Bullet runs exactly one step
// of dt; poses are written back to the scene objects; then contact-ended and trigger-entered
// events are delivered.
//
// Event rule: an event goes to every component of the body's object that is live (switched on,
// not removed, object active in the hierarchy) at the moment of delivery. Components that are
// switched off or inactive get nothing, and the event is not kept for later.
#include <cstdint>
#include <memory>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace engine {

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(const PhysicsWorldDef& def = PhysicsWorldDef{});
  ~PhysicsWorld() override;

  /// Gravity and ray options of this world; changes apply from the next step or cast.
  PhysicsSettings& settings();
  /// Stops (or restores) collisions between two layers of this world; takes effect at once in
  /// both directions, cheap when unchanged. Kept across scene loads.
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool layerCollisionIgnored(int a, int b) const;

  void simulate(float dt) override;
  /// A scene load builds a fresh Bullet world (same inputs, same results); bodies and
  /// colliders of objects kept across the load are added back.
  void sceneUnloaded() override;

  // --- queries (Physics forwards to these) ----------------------------------------------
  bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, uint32_t layerMask);

  // --- registration, called by the components in onEnable / onDisable / onDestroy --------
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);

  /// Applies pending registrations and transform changes now (normally done lazily).
  void sync();
  /// Registered bodies / colliders (live components), for tests and dumps.
  size_t bodyCount() const;
  size_t colliderCount() const;
  /// Simulation steps run since this system was made.
  uint64_t stepCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// The current world's physics system, nullptr when there is none.
PhysicsWorld* currentPhysicsWorld();
}  // namespace engine
