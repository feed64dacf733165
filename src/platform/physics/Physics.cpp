// The physics components and the Physics facade; the simulation itself is PhysicsWorld.
#include "platform/physics/Physics.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {
namespace {
// Forwards the game-facing calls to a PhysicsWorld and keeps the part of a component's state that
// must exist without one. Enabling a body or collider registers it, and the world puts its record
// in `internal`; disabling or destroying it unregisters it. Velocity lives in the Bullet body once
// a non-kinematic one is built, and in storedVelocity until then. Forces only gather here until
// the next step takes them.
bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Looks in the component's own world, not the current one that the static Physics calls use; null
// when that world has no physics.
PhysicsWorld* physicsOf(const Component& c) { return c.object().world().system<PhysicsWorld>(); }
}  // namespace

// --- Physics ------------------------------------------------------------------------------

bool Physics::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
  if (PhysicsWorld* pw = currentPhysicsWorld()) return pw->raycast(origin, dir, maxDistance, hit, layerMask);
  // Cleared so that a reused `hit` cannot keep an earlier result.
  hit = RaycastHit{};
  return false;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* pw = currentPhysicsWorld()) pw->ignoreLayerCollision(a, b, ignore);
}

bool Physics::layerCollisionIgnored(int a, int b) {
  PhysicsWorld* pw = currentPhysicsWorld();
  return pw && pw->layerCollisionIgnored(a, b);
}

// --- Rigidbody ----------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const {
  auto* b = static_cast<const physics::BodyRec*>(internal);
  // Tests builtKinematic, not isKinematic: a changed flag reaches Bullet only when the body is
  // rebuilt.
  if (b && b->body && !b->builtKinematic) return physics::gv(b->body->getLinearVelocity());
  return storedVelocity;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (!finite3(v)) {
    Log::write("Rigidbody on '" + object().path() + "': ignored a velocity that is not a finite number");
    return;
  }
  // Stored even without a Bullet body: buildBody starts a non-kinematic body with this value.
  storedVelocity = v;
  auto* b = static_cast<physics::BodyRec*>(internal);
  if (b && b->body && !b->builtKinematic) b->body->setLinearVelocity(physics::bt(v));
}

void Rigidbody::addImpulse(const Vec3& j) {
  if (isKinematic) return;
  if (!finite3(j)) {
    Log::write("Rigidbody on '" + object().path() + "': ignored an impulse that is not a finite number");
    return;
  }
  // Same fallback as validMass in the step: an impulse of 10 adds 5 at mass 2, but 10 at mass 0.
  const float m = std::isfinite(mass) && mass > 0 ? mass : 1.f;
  setVelocity(velocity() + j / m);
}

void Rigidbody::addForce(const Vec3& f) {
  if (isKinematic) return;
  if (!finite3(f)) {
    Log::write("Rigidbody on '" + object().path() + "': ignored a force that is not a finite number");
    return;
  }
  // Calls add up until preTick takes the sum and clears it: 10 and 20 at mass 2 over 0.02 s add
  // 0.3 units/s before drag.
  pendingForce += f;
}

void Rigidbody::onEnable() {
  if (PhysicsWorld* pw = physicsOf(*this)) pw->addBody(*this);
}
void Rigidbody::onDisable() {
  // Null after an earlier disable, or when addBody refused a second body on the object.
  if (!internal) return;
  if (PhysicsWorld* pw = physicsOf(*this)) pw->removeBody(*this);
  internal = nullptr;
}
void Rigidbody::onDestroy() { onDisable(); }

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotation", &Rigidbody::freezeRotation);
}

// --- colliders ----------------------------------------------------------------------------

void Collider::onEnable() {
  if (PhysicsWorld* pw = physicsOf(*this)) pw->addCollider(*this);
}
void Collider::onDisable() {
  if (!internal) return;
  // Only detaches the record; the next sync destroys it and purges its pairs.
  if (PhysicsWorld* pw = physicsOf(*this)) pw->removeCollider(*this);
  internal = nullptr;
}
void Collider::onDestroy() { onDisable(); }

namespace {
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& t) {
  // `&T::isTrigger` has type `bool Collider::*`, so the field types are spelled out rather than
  // deduced.
  return t.template field<bool>("isTrigger", &T::isTrigger).template field<Vec3>("center", &T::center);
}
}  // namespace

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) { colliderFields(t).field("size", &BoxCollider::size); }
void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
  colliderFields(t).field("radius", &SphereCollider::radius);
}
void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
  colliderFields(t).field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}
void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
  colliderFields(t).field("vertices", &MeshCollider::vertices).field("indices", &MeshCollider::indices);
}

void registerPhysicsTypes() {
  registerType<Rigidbody>("Rigidbody");
  registerType<BoxCollider>("BoxCollider");
  registerType<SphereCollider>("SphereCollider");
  registerType<CapsuleCollider>("CapsuleCollider");
  registerType<MeshCollider>("MeshCollider");
}
}  // namespace engine
