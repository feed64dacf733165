#pragma once
// Physics as the game sees it: bodies, colliders, triggers, layers, ray casts.
// Bullet lives behind this header (PhysicsWorld.cpp); game code never sees it.
//
// Events: after each simulation step, contact-ended and trigger-entered are delivered to every
// component of the body's object that is live at that moment (switched on, object active).
// Components that are switched off or inactive do not get them, and nothing is queued for later.
// Contact-ended lags the physical separation by one step. A collider or body that leaves the
// simulation (switched off, deactivated, removed) ends its contacts silently: no contact-ended.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace engine {
class SceneObject;

class PhysicsWorld;

/// Layer 2 is never reported by ray casts with the default mask.
constexpr uint32_t kDefaultRayMask = ~(1u << 2);

struct RaycastHit {
  SceneObject* object = nullptr;  // the object carrying the collider that was hit
  Vec3 point{0};                  // world space
  float distance = 0;             // from the origin, units
};

/// Settings of one physics world that may change while it runs (PhysicsWorld::settings()).
struct PhysicsSettings {
  /// Ray casts report trigger volumes (on by default).
  bool raysHitTriggers = true;
  Vec3 gravity{0, -9.81f, 0};  // world space, units/s^2
};

/// Which layers collide in one physics world: bit b of ignore[a] set = layers a and b do not.
struct LayerMatrix {
  uint32_t ignore[32] = {};  // every pair collides
  bool ignored(int a, int b) const { return (ignore[a & 31] >> (b & 31)) & 1u; }
};

/// What a physics world is made from; every field has its default.
///   PhysicsWorldDef def;  def.settings.gravity = Vec3(0, -20, 0);
///   world.addSystem(std::make_unique<PhysicsWorld>(def));
struct PhysicsWorldDef {
  PhysicsSettings settings;
  LayerMatrix layers;
};

class Physics {
 public:
  /// Nearest hit along `dir` (normalised here) within `maxDistance` units, over layers in
  /// `layerMask` (bit n = layer n of the hit collider's object). A collider that contains
  /// `origin` is never reported; a ray starting inside any collider of a body skips that whole
  /// body. Triangle meshes never contain a point and are hit from both sides. Trigger volumes
  /// are reported while the world's settings().raysHitTriggers. The world as of the last step, plus any
  /// transform set since.
  static bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask = kDefaultRayMask);
  /// Stops (or restores) collisions between two layers in the current world's physics (see
  /// PhysicsWorld::ignoreLayerCollision); no effect without one.
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool layerCollisionIgnored(int a, int b);
};

/// Rigid body of its object. Colliders on the object and on descendants without a body of
/// their own form its shape (their poses relative to the body are taken when it is built); a
/// body without colliders does not move. Needs a PhysicsWorld in the World; without one the
/// velocity calls only store values.
class Rigidbody : public Component {
 public:
  float mass = 1;           // kg
  float drag = 0;           // linear drag, 1/s: v *= 1 / (1 + drag * dt) each step
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = true;  // runners never tip over

  /// World space, units/s.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// Instant change of momentum: velocity += J / mass.
  void addImpulse(const Vec3& j);
  /// Continuous force over the coming step: velocity += F / mass * step duration.
  void addForce(const Vec3& f);

  static void reflect(TypeBuilder<Rigidbody>& t);
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Used by the physics world.
  Vec3 pendingForce{0};
  Vec3 storedVelocity{0};
  void* internal = nullptr;
};

/// Shape of a body (the nearest Rigidbody on its object or above), else a static collider that
/// follows its object. Fields and the object's scale are read when the collider joins the
/// simulation (the first step or ray cast after it was enabled); a changed world scale of a
/// static collider rebuilds it.
class Collider : public Component {
 public:
  bool isTrigger = false;  // a volume that reports bodies entering it; no contacts, never part of a body
  Vec3 center{0};          // local offset, before the object's scale
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void* internal = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1};  // local, before the object's scale
  static void reflect(TypeBuilder<BoxCollider>& t);
};
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  static void reflect(TypeBuilder<SphereCollider>& t);
};
/// Capsule along the object's local Y axis: total height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  static void reflect(TypeBuilder<CapsuleCollider>& t);
};
/// Static triangle mesh (local vertices, three indices per triangle); it never moves with a body.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  static void reflect(TypeBuilder<MeshCollider>& t);
};

/// Registers the physics component types with the reflection registry.
void registerPhysicsTypes();
}  // namespace engine
