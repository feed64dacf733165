#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/LayerBroadphase.h"
#include "platform/physics/PairGroups.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RayLeafList.h"
#include "platform/physics/RayMath.h"
#include "platform/physics/RayTable.h"

namespace engine {
using namespace physics;

namespace physics {
namespace {
// Every candidate pair passes here once per step: triggers make no contacts (their overlaps
// are tested after the step), and pairs of ignored layers lose their contacts at once.
void layerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  const Rec* a = recOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  const Rec* b = recOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  if (a && b) {
    if (a->isTrigger || b->isTrigger) return;
    if (static_cast<const LayerDispatcher&>(d).layers.ignored(a->object->layer(), b->object->layer())) {
      if (pair.m_algorithm) {
        btManifoldArray ms;
        pair.m_algorithm->getAllContactManifolds(ms);
        for (int i = 0; i < ms.size(); ++i) ms[i]->clearManifold();
      }
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}
}  // namespace

LayerDispatcher::LayerDispatcher(btCollisionConfiguration* c, const LayerMatrix& m)
    : btCollisionDispatcher(c), layers(m) {
  setNearCallback(layerNearCallback);
}

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Only pairs of two bodies are judged by layer: a body's layer changes are followed (see
  // refilterMovedLayers), and there are few bodies. The layers come from the proxies' groups
  // (syncLayerGroups keeps them current).
  return pairWanted(layers, p0, p1);
}
}  // namespace physics

namespace {
bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float validMass(const Rigidbody& rb, bool& warned) {
  if (std::isfinite(rb.mass) && rb.mass > 0) return rb.mass;
  if (!warned) Log::write("Rigidbody on '" + rb.object().path() + "': mass must be above 0; using 1");
  warned = true;
  return 1;
}

btTransform objectPose(const SceneObject& o) { return btTransform(bt(o.rotation()), bt(o.position())); }

constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr size_t kFixedBatch = 1024;  // statics joining at once from which on they go straight to the fixed set
// Bullet's tree rebuild splits top-down and joins the last groups of up to 128 leaves bottom-up,
// which costs the cube of the group size: about 50,000 instructions per leaf. Past this many
// leaves a tree is split down to groups of kBottomUpLeaves (a 20,000-box course: 0.1 s less).
constexpr int kLargeTree = 1024;
constexpr int kBottomUpLeaves = 8;
constexpr size_t kMinPool = 256, kMaxPool = 4096;  // Bullet's pools (see makeBulletWorld)
}  // namespace

namespace {
// Every ray cast asks for the current world's physics: remember the last answer (the system
// lives as long as its world; its destructor forgets it).
World* g_lastWorld = nullptr;
PhysicsWorld* g_lastPhysics = nullptr;
}  // namespace

PhysicsWorld* currentPhysicsWorld() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  if (w == g_lastWorld) return g_lastPhysics;
  PhysicsWorld* pw = w->system<PhysicsWorld>();
  if (pw) {
    g_lastWorld = w;
    g_lastPhysics = pw;
  }
  return pw;
}

// --- Bullet world -------------------------------------------------------------------------

void PhysicsWorld::Impl::makeBulletWorld() {
  // Bullet's pools of contact manifolds and collision algorithms, sized from the last world's
  // peak (Bullet takes further ones from the heap when a pool runs out; results do not depend
  // on where they live). Its default of 4,096 each costs a fresh world 2-3 ms, nearly all of it
  // writing pages a race of twenty runners never uses.
  btDefaultCollisionConstructionInfo info;
  size_t pool = kMinPool;
  while (pool < kMaxPool && pool < 2 * peakManifolds) pool *= 2;
  info.m_defaultMaxPersistentManifoldPoolSize = int(pool);
  info.m_defaultMaxCollisionAlgorithmPoolSize = int(pool);
  peakManifolds = 0;
  config = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher = std::make_unique<LayerDispatcher>(config.get(), layers);
  broadphase = std::make_unique<LayerBroadphase>();
  broadphase->m_fupdates = 0;  // one reordering pass per step: more passes degrade the tree that rays walk
  pairFilter = std::make_unique<LayerPairFilter>(layers);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Gravity, forces and drag are applied to the velocities before each step (preTick).
  dyn->setGravity(btVector3(0, 0, 0));
  // The solver takes each island's contacts in the order of the bodies' broadphase ids, not in
  // the order the pair cache happens to hold them: results no longer depend on which pairs
  // came and went before (so pairs the layer matrix rejects can stay out of the cache).
  dyn->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Statics are moved only by us (updateSingleAabb); Bullet refreshes the moving ones.
  dyn->setForceUpdateAllAabbs(false);
  rayTable = std::make_unique<RayTable>();
  rayLeaves = std::make_unique<RayLeafLists>();
}

void PhysicsWorld::Impl::raysStale(bool fixedSetToo) {
  rayTable->invalidate();
  rayLeaves->stale = true;
  rayLeaves->fixedStale |= fixedSetToo;
}

void PhysicsWorld::Impl::destroyBulletWorld() {
  for (auto& b : bodies) dropBody(*b);
  for (auto& c : colliders) dropOwn(*c);
  dyn.reset();
  solver.reset();
  broadphase.reset();
  pairFilter.reset();
  dispatcher.reset();
  config.reset();
  contacts.clear();
  inside.clear();
}

// --- structure ----------------------------------------------------------------------------

BodyRec* PhysicsWorld::Impl::findOwner(const SceneObject* o) const {
  for (; o; o = o->parent()) {
    auto it = bodyOf.find(o);
    if (it != bodyOf.end()) return it->second;
  }
  return nullptr;
}

void PhysicsWorld::Impl::purgePairs(uint32_t id) {
  auto has = [id](const PairKey& p) { return p.a->id == id || p.b->id == id; };
  contacts.erase(std::remove_if(contacts.begin(), contacts.end(), has), contacts.end());
  inside.erase(std::remove_if(inside.begin(), inside.end(), has), inside.end());
}

// --- body pairs the layer matrix rejects ----------------------------------------------------
// They never enter the pair cache (LayerPairFilter). When the matrix or a body's layer changes,
// pairs that are now rejected are dropped and pairs that are now allowed are looked up, since
// Bullet itself looks for a body's pairs only when it leaves its fattened bounds. The order in
// which pairs come and go does not change results (deterministic pair ordering).

void PhysicsWorld::Impl::dropIgnoredPairs(const BodyRec* only) {
  struct Drop : btOverlapCallback {
    const LayerMatrix& layers;
    const BodyRec* only;
    Drop(const LayerMatrix& m, const BodyRec* o) : layers(m), only(o) {}
    bool processOverlap(btBroadphasePair& p) override {
      const Rec* a = recOf(static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject));
      const Rec* b = recOf(static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject));
      if (!a || !b || !a->isBody || !b->isBody) return false;
      if (only && a != only && b != only) return false;
      return layers.ignored(a->object->layer(), b->object->layer());
    }
  } drop(layers, only);
  broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&drop, dispatcher.get());
}

void PhysicsWorld::Impl::findBodyPairs(BodyRec& b, bool bodiesOnly) {
  auto* proxy = static_cast<btDbvtProxy*>(b.body->getBroadphaseHandle());
  if (!proxy) return;
  struct Find : btDbvt::ICollide {
    btBroadphaseProxy* self;
    btOverlappingPairCache* cache;
    bool bodiesOnly;
    Find(btBroadphaseProxy* s, btOverlappingPairCache* c, bool b) : self(s), cache(c), bodiesOnly(b) {}
    void Process(const btDbvtNode* leaf) override {
      auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
      const Rec* r = recOf(static_cast<btCollisionObject*>(other->m_clientObject));
      if (other != self && r && (r->isBody || !bodiesOnly)) cache->addOverlappingPair(self, other);  // the filter decides
    }
  } find(proxy, broadphase->getOverlappingPairCache(), bodiesOnly);
  for (btDbvt& set : broadphase->m_sets)
    if (set.m_root) set.collideTV(set.m_root, proxy->leaf->volume, find);
}

void PhysicsWorld::Impl::syncLayerGroups(uint64_t epoch) {
  if (epoch == groupEpoch) return;
  groupEpoch = epoch;
  for (auto& b : bodies)
    if (b->body && b->body->getBroadphaseHandle()) setGroupLayer(*b->body->getBroadphaseHandle(), b->object->layer());
  static_cast<LayerBroadphase&>(*broadphase).groupsChanged();  // made in makeBulletWorld
}

void PhysicsWorld::Impl::refilterMovedLayers() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.body || b.object->layer() == b.pairLayer) continue;
    b.pairLayer = b.object->layer();
    dropIgnoredPairs(&b);
    findBodyPairs(b);
  }
}

bool PhysicsWorld::Impl::makeOwn(ColliderRec& r, FixedLeaf& out) {
  if (!r.shape) return false;
  auto co = std::make_unique<btCollisionObject>();
  co->setCollisionShape(r.shape.get());
  co->setWorldTransform(colliderPose(*r.collider, *r.object));
  co->setUserPointer(static_cast<Rec*>(&r));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  co->setCollisionFlags(flags);
  co->setActivationState(ISLAND_SLEEPING);
  r.lastWorld = r.object->worldMatrix();
  // Static colliders and triggers live in the broadphase only, not in Bullet's list of collision
  // objects: Bullet walks that list several times per step (bounds, islands, kinematic state),
  // and on a long course nearly all of it would be statics that never move. Pairs, rays and
  // trigger tests need only the broadphase. Triggers form no pairs at all: their overlaps are
  // tested after each step.
  r.shape->getAabb(co->getWorldTransform(), out.mn, out.mx);
  out.group = r.isTrigger ? kTriggerGroup : kStaticGroup;
  out.mask = r.isTrigger ? 0 : btBroadphaseProxy::AllFilter ^ kStaticGroup;
  out.co = co.get();
  r.co = std::move(co);
  return true;
}

void PhysicsWorld::Impl::placeOwn(ColliderRec& r) {
  FixedLeaf f;
  if (!makeOwn(r, f)) return;
  f.co->setBroadphaseHandle(
      broadphase->createProxy(f.mn, f.mx, r.shape->getShapeType(), f.co, f.group, f.mask, dispatcher.get()));
}

void PhysicsWorld::Impl::dropOwn(ColliderRec& r) {
  if (!r.co) return;
  if (btBroadphaseProxy* bp = r.co->getBroadphaseHandle(); bp && broadphase) {
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(bp, dispatcher.get());
    broadphase->destroyProxy(bp, dispatcher.get());
    r.co->setBroadphaseHandle(nullptr);
  }
  r.co.reset();
}

void PhysicsWorld::Impl::dropBody(BodyRec& b) {
  if (!b.body) return;
  if (b.rb) b.rb->storedVelocity = gv(b.body->getLinearVelocity());
  if (dyn) dyn->removeRigidBody(b.body.get());
  b.body.reset();
  b.compound.reset();
}

void PhysicsWorld::Impl::buildBody(BodyRec& b) {
  const btVector3 keepW = b.body ? b.body->getAngularVelocity() : btVector3(0, 0, 0);
  dropBody(b);  // keeps the linear velocity in rb.storedVelocity
  b.dirty = false;
  b.parts.clear();
  for (auto& c : colliders)
    if (c->owner == &b && c->shape) b.parts.push_back(c.get());
  if (b.parts.empty()) return;  // a body without colliders does not take part

  Rigidbody& rb = *b.rb;
  const SceneObject& o = *b.object;
  const btTransform pose = objectPose(o);
  btCollisionShape* shape;
  ColliderRec& first = *b.parts[0];
  b.single = false;
  if (b.parts.size() == 1 && first.object == b.object && first.collider->center == Vec3(0)) {
    first.local = btTransform::getIdentity();
    shape = first.shape.get();
    b.single = first.geom.kind != ShapeKind::Mesh;
    b.singleGeom = first.geom;
  } else {
    b.compound = std::make_unique<btCompoundShape>(false);
    const btTransform inv = pose.inverse();
    for (ColliderRec* p : b.parts) {
      p->local = inv * colliderPose(*p->collider, *p->object);
      b.compound->addChildShape(p->local, p->shape.get());
    }
    shape = b.compound.get();
  }

  b.builtKinematic = rb.isKinematic;
  b.builtFreeze = rb.freezeRotation;
  const float mass = b.builtKinematic ? 0.f : validMass(rb, b.warnedMass);
  b.builtMass = mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
  ci.m_startWorldTransform = pose;
  ci.m_linearDamping = 0;
  ci.m_angularDamping = 0;
  b.body = std::make_unique<btRigidBody>(ci);
  btRigidBody& body = *b.body;
  body.setUserPointer(static_cast<Rec*>(&b));
  if (b.builtKinematic) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  body.setActivationState(DISABLE_DEACTIVATION);  // a resting body must still feel forces
  if (b.builtFreeze) body.setAngularFactor(0);
  b.pairLayer = o.layer();
  if (b.builtKinematic)
    dyn->addRigidBody(&body, bodyGroup(kKinematicGroup, o.layer()), btBroadphaseProxy::AllFilter ^ (kStaticGroup | kKinematicGroup));
  else
    dyn->addRigidBody(&body, bodyGroup(kDynamicGroup, o.layer()), btBroadphaseProxy::AllFilter);
  body.setGravity(btVector3(0, 0, 0));
  if (!b.builtKinematic) {
    body.setLinearVelocity(bt(rb.storedVelocity));
    if (!b.builtFreeze) body.setAngularVelocity(keepW);
  }
  b.lastVersion = o.transformVersion();
}

void PhysicsWorld::Impl::rebuildStructure() {
  structureDirty = false;
  raysStale(true);
  // Colliders that left.
  for (size_t i = 0; i < colliders.size();) {
    ColliderRec& r = *colliders[i];
    if (r.collider) {
      ++i;
      continue;
    }
    if (r.owner) r.owner->dirty = true;
    dropOwn(r);
    purgePairs(r.id);
    colliders.erase(colliders.begin() + long(i));
  }
  // Bodies that left: their colliders become static (or join a body above).
  for (size_t i = 0; i < bodies.size();) {
    BodyRec& b = *bodies[i];
    if (b.rb) {
      ++i;
      continue;
    }
    b.parts.clear();
    dropBody(b);
    purgePairs(b.id);
    for (auto& c : colliders)
      if (c->owner == &b) {
        c->owner = nullptr;
        c->placed = false;
      }
    bodies.erase(bodies.begin() + long(i));
  }
  // Place every collider: part of the nearest body above it, else an object of its own.
  std::vector<ColliderRec*> own;
  ridesOnBody.clear();
  for (auto& cp : colliders) {
    ColliderRec& r = *cp;
    if (!r.placed && !r.shape && !buildShape(r)) {
      r.placed = true;  // unusable data was logged; it stays out of the world
      continue;
    }
    BodyRec* const above = findOwner(r.object);
    BodyRec* want = nullptr;
    if (!r.isTrigger) {
      want = above;
      if (want && r.geom.kind == ShapeKind::Mesh) {
        if (!r.placed)
          Log::write("MeshCollider on '" + r.object->path() + "' is under a Rigidbody; meshes stay static");
        want = nullptr;
      }
    }
    // Parts of a body move with it in Bullet; only an object of its own under a body needs syncing.
    if (above && !want) ridesOnBody.push_back(&r);
    if (r.placed && want == r.owner && (want || r.co || !r.shape)) continue;
    if (r.owner) r.owner->dirty = true;
    dropOwn(r);
    r.owner = want;
    if (want) {
      want->dirty = true;
    } else {
      own.push_back(&r);
    }
    r.placed = true;
  }
  if (own.size() >= kFixedBatch) {
    // A large batch (a long course) joins Bullet's fixed set at once, built top-down, without a
    // pair search per static (a walk of both trees per insertion that finds only the few bodies
    // near it); the bodies already in the world look for their pairs once afterwards, and bodies
    // built below find theirs as they join.
    std::vector<FixedLeaf> batch;
    batch.reserve(own.size());
    for (ColliderRec* r : own)
      if (FixedLeaf f; makeOwn(*r, f)) batch.push_back(f);
    addFixedBatch(*broadphase, batch);
    for (auto& b : bodies)
      if (b->body && !b->dirty) findBodyPairs(*b, false);
  } else {
    // Objects inserted one by one make a poor broadphase tree, and rays walk it. Rebuild it now,
    // and again once Bullet has moved the new statics to its fixed set (two steps later).
    for (ColliderRec* r : own) placeOwn(*r);
    if (own.size() >= 8) {
      optimizeTree();
      reoptimizeIn = 3;
    }
  }
  triggers.clear();
  for (auto& c : colliders)
    if (c->isTrigger && c->co) triggers.push_back(c.get());
  for (auto& b : bodies)
    if (b->dirty) buildBody(*b);
}

void PhysicsWorld::Impl::optimizeTree() {
  for (btDbvt& set : broadphase->m_sets) set.optimizeTopDown(set.m_leaves > kLargeTree ? kBottomUpLeaves : 128);
}

// --- poses --------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncCollider(ColliderRec& r) {
  if (!r.co) return;
  const Mat4& m = r.object->worldMatrix();
  if (m == r.lastWorld) return;
  r.lastWorld = m;
  raysStale(true);
  if (bt(axisScale(m)) != r.builtScale) {
    dropOwn(r);
    if (buildShape(r)) placeOwn(r);
    structureDirty = true;  // refreshes the trigger list
    return;
  }
  r.co->setWorldTransform(colliderPose(*r.collider, *r.object));
  dyn->updateSingleAabb(r.co.get());
}

void PhysicsWorld::Impl::syncPoses(World& w) {
  // Only colliders on or below an object whose pose was set can have moved, and those riding on
  // a body (physics moves bodies without noting it): on a long course nearly every collider is a
  // static that never moves. They are taken in registration order, as a walk of all would.
  const bool complete = w.takeMovedObjects(movedScratch) && !fullPoseSync;
  fullPoseSync = false;
  if (!complete) {
    for (auto& cp : colliders) syncCollider(*cp);
  } else {
    std::vector<ColliderRec*>& moved = poseScratch;
    moved.assign(ridesOnBody.begin(), ridesOnBody.end());  // in registration order already
    std::vector<SceneObject*>& stack = movedScratch;
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      for (auto& c : o->components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->internal)
          moved.push_back(static_cast<ColliderRec*>(col->internal));
      stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
    // Only the few added are sorted, then merged in: a crowd rides a thousand colliders on bodies.
    auto byId = [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; };
    const auto added = moved.begin() + long(ridesOnBody.size());
    std::sort(added, moved.end(), byId);
    std::inplace_merge(moved.begin(), added, moved.end(), byId);
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (ColliderRec* r : moved) syncCollider(*r);
  }
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.body || b.object->transformVersion() == b.lastVersion) continue;
    // Moved by game code: teleport, keeping the velocity.
    rayTable->bodyMoved(b);  // patched in before the next ray; the leaf lists are rebuilt
    rayLeaves->stale = true;
    rayLeaves->fixedStale = true;
    b.body->setCenterOfMassTransform(objectPose(*b.object));
    dyn->updateSingleAabb(b.body.get());
    b.lastVersion = b.object->transformVersion();
  }
  if (structureDirty) rebuildStructure();
}

void PhysicsWorld::Impl::syncTriggers() {
  // Triggers may ride on moving bodies, whose motion does not bump the transform epoch.
  for (ColliderRec* r : triggers) {
    const Mat4& m = r->object->worldMatrix();
    if (m == r->lastWorld) continue;
    r->lastWorld = m;
    rayLeaves->fixedStale = true;  // it leaves the fixed set, if it was there
    r->co->setWorldTransform(colliderPose(*r->collider, *r->object));
    dyn->updateSingleAabb(r->co.get());
  }
}

void PhysicsWorld::Impl::preTick(float dt) {
  const btVector3 g = bt(settings.gravity);
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    Rigidbody& rb = *b.rb;
    const Vec3 force = rb.pendingForce;
    rb.pendingForce = Vec3(0);  // forces last one step
    if (!b.body) continue;
    if (rb.isKinematic != b.builtKinematic) buildBody(b);
    if (!b.body || b.builtKinematic) continue;
    btRigidBody& body = *b.body;
    const float mass = validMass(rb, b.warnedMass);
    if (mass != b.builtMass) {
      btVector3 inertia(0, 0, 0);
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
      body.updateInertiaTensor();
      b.builtMass = mass;
    }
    if (rb.freezeRotation != b.builtFreeze) {
      body.setAngularFactor(rb.freezeRotation ? 0 : 1);
      b.builtFreeze = rb.freezeRotation;
    }
    btVector3 v = body.getLinearVelocity() + bt(force) * (dt / mass);
    if (rb.useGravity) v += g * dt;
    const float drag = std::isfinite(rb.drag) && rb.drag > 0 ? rb.drag : 0.f;
    if (drag > 0) v *= 1 / (1 + drag * dt);
    body.setLinearVelocity(v);
    if (b.builtFreeze) body.setAngularVelocity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::Impl::writeBack() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.body || b.builtKinematic) continue;
    const btTransform& t = b.body->getWorldTransform();
    b.object->setWorldPoseFromPhysics(gv(t.getOrigin()), gq(t.getRotation()));
    b.lastVersion = b.object->transformVersion();
  }
  // Rays cast before the next step see the bodies where they are now.
  dyn->updateAabbs();
}

// --- PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : impl_(std::make_unique<Impl>()) {
  impl_->settings = def.settings;
  impl_->layers = def.layers;
  impl_->makeBulletWorld();
}

PhysicsSettings& PhysicsWorld::settings() { return impl_->settings; }

namespace {
bool validLayer(int l) { return l >= 0 && l < 32; }
}  // namespace

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (!validLayer(a) || !validLayer(b)) {
    Log::write("Physics.ignoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  LayerMatrix& m = impl_->layers;
  if (m.ignored(a, b) == ignore) return;  // the runners re-apply the same setting every step
  if (ignore) {
    m.ignore[a] |= 1u << b;
    m.ignore[b] |= 1u << a;
  } else {
    m.ignore[a] &= ~(1u << b);
    m.ignore[b] &= ~(1u << a);
  }
  Impl& im = *impl_;
  im.syncLayerGroups(world().layerEpoch());
  if (ignore) {
    im.dropIgnoredPairs(nullptr);
    return;
  }
  for (auto& body : im.bodies)
    if (body->body && (body->pairLayer == a || body->pairLayer == b)) im.findBodyPairs(*body);
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
  return validLayer(a) && validLayer(b) && impl_->layers.ignored(a, b);
}

PhysicsWorld::~PhysicsWorld() {
  if (g_lastPhysics == this) {
    g_lastWorld = nullptr;
    g_lastPhysics = nullptr;
  }
  for (auto& b : impl_->bodies)
    if (b->rb) b->rb->internal = nullptr;
  for (auto& c : impl_->colliders)
    if (c->collider) c->collider->internal = nullptr;
  impl_->destroyBulletWorld();
}

void PhysicsWorld::sync() {
  Impl& m = *impl_;
  const uint64_t le = world().layerEpoch();
  m.syncLayerGroups(le);  // before any pair search
  if (m.structureDirty) m.rebuildStructure();
  if (le != m.lastLayerEpoch) {
    m.lastLayerEpoch = le;
    m.refilterMovedLayers();
  }
  const uint64_t e = world().transformEpoch();
  if (e != m.lastEpoch) {
    m.lastEpoch = e;
    m.syncPoses(world());
  }
}

void PhysicsWorld::simulate(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Impl& m = *impl_;
  sync();
  m.preTick(dt);
  m.dyn->stepSimulation(dt, 0);  // exactly one step of dt (maxSubSteps 0: no accumulator)
  ++m.steps;
  m.peakManifolds = std::max(m.peakManifolds, size_t(m.dispatcher->getNumManifolds()));
  if (m.reoptimizeIn > 0 && --m.reoptimizeIn == 0) m.optimizeTree();
  m.writeBack();
  m.syncTriggers();
  m.raysStale(false);  // bodies moved; statics that stopped moving join the fixed set by count
  m.collectAndDeliverEvents();
}

void PhysicsWorld::sceneUnloaded() {
  Impl& m = *impl_;
  m.destroyBulletWorld();
  m.makeBulletWorld();
  for (auto& c : m.colliders) {
    c->owner = nullptr;
    c->placed = false;
  }
  for (auto& b : m.bodies) b->dirty = true;
  m.structureDirty = true;
  m.lastEpoch = ~0ull;
  m.fullPoseSync = true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) {
  hit = RaycastHit{};
  if (!finite3(origin) || !finite3(dir) || !(maxDistance > 0)) return false;
  const float len = glm::length(dir);
  if (!(len > 0)) return false;
  // sync() has nothing to do unless something changed since it last ran (most rays of a step).
  const Impl& m = *impl_;
  const uint64_t le = world().layerEpoch();
  if (m.structureDirty || le != m.groupEpoch || le != m.lastLayerEpoch || world().transformEpoch() != m.lastEpoch) sync();
  RayQuery q{bt(origin), dividedBy(dir, len), std::min(maxDistance, 1e6f), layerMask, impl_->settings.raysHitTriggers};
  impl_->rayTable->refresh(impl_->bodies, *impl_->broadphase, world().layerEpoch());
  impl_->rayLeaves->refresh(*impl_->broadphase, world().layerEpoch());
  return castRay(*impl_->broadphase, *impl_->rayTable, *impl_->rayLeaves, q, hit);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.internal) return;
  Impl& m = *impl_;
  SceneObject* o = &rb.object();
  if (m.bodyOf.count(o)) {
    Log::write("Rigidbody on '" + o->path() + "': the object already has a body; this one is ignored");
    return;
  }
  auto b = std::make_unique<BodyRec>();
  b->id = m.nextId++;
  b->isBody = true;
  b->object = o;
  b->rb = &rb;
  rb.internal = b.get();
  m.bodyOf[o] = b.get();
  m.bodies.push_back(std::move(b));
  m.structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  auto* b = static_cast<BodyRec*>(rb.internal);
  if (!b) return;
  if (b->body) rb.storedVelocity = gv(b->body->getLinearVelocity());
  b->rb = nullptr;
  impl_->bodyOf.erase(b->object);
  rb.internal = nullptr;
  impl_->structureDirty = true;
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.internal) return;
  Impl& m = *impl_;
  auto r = std::make_unique<ColliderRec>();
  r->id = m.nextId++;
  r->object = &c.object();
  r->collider = &c;
  c.internal = r.get();
  m.colliders.push_back(std::move(r));
  m.structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  auto* r = static_cast<ColliderRec*>(c.internal);
  if (!r) return;
  r->collider = nullptr;
  c.internal = nullptr;
  impl_->structureDirty = true;
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies) n += b->rb != nullptr;
  return n;
}
size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (auto& c : impl_->colliders) n += c->collider != nullptr;
  return n;
}
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
}  // namespace engine
