#pragma once
// Bullet-side records of the physics world. Included only by src/platform/physics/*.cpp.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine::physics {

enum class ShapeKind : uint8_t { None, Box, Sphere, Capsule, Mesh };

/// Exact geometry of one collider in its own frame (scale already applied), for ray casts.
struct ShapeGeom {
  ShapeKind kind = ShapeKind::None;
  btVector3 half{0, 0, 0};  // box half extents
  btScalar radius = 0;      // sphere, capsule
  btScalar halfSegment = 0; // capsule: half the distance between the cap centres, along local Y
};

/// What a Bullet collision object's user pointer refers to.
struct Rec {
  uint32_t id = 0;       // unique within the physics world, used for stable pair keys
  bool isBody = false;
  bool isTrigger = false;
  SceneObject* object = nullptr;  // the object carrying the body or the collider
};

struct BodyRec;

struct MeshData {
  std::vector<btVector3> vertices;  // scaled, in the collider's frame
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderRec : Rec {
  Collider* collider = nullptr;  // null once unregistered (torn down at the next sync)
  BodyRec* owner = nullptr;      // body it is part of; else it has its own collision object
  bool placed = false;
  ShapeGeom geom;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<MeshData> mesh;
  btVector3 builtScale{1, 1, 1};
  btTransform local = btTransform::getIdentity();  // pose in the owner's frame
  std::unique_ptr<btCollisionObject> co;           // own object (static or trigger)
  Mat4 lastWorld{0};
};

struct BodyRec : Rec {
  Rigidbody* rb = nullptr;  // null once unregistered
  bool dirty = true;        // shape or kind must be rebuilt
  std::vector<ColliderRec*> parts;  // colliders forming its shape, in registration order
  // One collider at the body's own pose (a lone capsule, say): a copy of its geometry, so that a ray
  // meeting the body reads it from here rather than through its collider record.
  bool single = false;
  ShapeGeom singleGeom;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  uint64_t lastVersion = 0;  // object's transformVersion after our last write
  int pairLayer = 0;         // the object's layer its broadphase pairs were last filtered by
  float builtMass = 1;
  bool builtKinematic = false;
  bool builtFreeze = false;
  bool warnedMass = false;
};

/// Dispatcher that checks its world's layer matrix on every pair before the narrow phase.
struct LayerDispatcher : btCollisionDispatcher {
  LayerDispatcher(btCollisionConfiguration* c, const LayerMatrix& m);
  const LayerMatrix& layers;
};

/// Keeps pairs of two bodies whose layers the matrix ignores out of the broadphase's pair cache
/// (a crowd of runners would otherwise fill it with pairs the near callback only drops).
struct LayerPairFilter : btOverlapFilterCallback {
  explicit LayerPairFilter(const LayerMatrix& m) : layers(m) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  const LayerMatrix& layers;
};

struct PairKey {
  uint64_t key;
  Rec* a;
  Rec* b;
  bool operator<(const PairKey& o) const { return key < o.key; }
  bool operator==(const PairKey& o) const { return key == o.key; }
};
inline uint64_t pairKey(const Rec* a, const Rec* b) {
  const uint32_t lo = a->id < b->id ? a->id : b->id, hi = a->id < b->id ? b->id : a->id;
  return (uint64_t(lo) << 32) | hi;
}

inline Rec* recOf(const btCollisionObject* co) { return static_cast<Rec*>(co->getUserPointer()); }
inline btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 gv(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat gq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// Scale of each local axis of a world matrix (column lengths).
Vec3 axisScale(const Mat4& m);
/// World pose of a collider: its object's rotation, its centre offset through the world matrix.
btTransform colliderPose(const Collider& c, const SceneObject& o);
/// Builds the shape and exact geometry of a collider at its object's current world scale.
/// Logs and returns false when the collider's data cannot make a shape.
bool buildShape(ColliderRec& r);

/// A static collider's or trigger's collision object, ready to join the broadphase.
struct FixedLeaf {
  btCollisionObject* co;
  btVector3 mn, mx;  // bounds
  int group, mask;
};
/// Makes the proxies of a large batch of statics as leaves of the broadphase's fixed set and
/// rebuilds that set top-down (see FixedSet.cpp). No pairs are looked for.
void addFixedBatch(btDbvtBroadphase& bp, const std::vector<FixedLeaf>& batch);

/// Nearest hit of a ray over the world's collision objects (see RayCast.cpp).
struct RayQuery {
  btVector3 origin;
  btVector3 dir;  // unit
  btScalar maxDistance;
  uint32_t layerMask;
  bool hitTriggers;
};
class RayTable;
class RayLeafList;
/// The broadphase's two sets packed for rays while they are small (see RayLeafList.h).
struct RayLeafLists;
/// Each set's part comes from its leaf list where that can decide it, the dynamic set's from
/// `table` before that; otherwise the set is walked.
bool castRay(btDbvtBroadphase& bp, RayTable& table, const RayLeafLists& lists, const RayQuery& q, RaycastHit& hit);

/// Exact ray tests in a shape's local frame. Return false on a miss; `contains` reports an
/// origin inside (or on) the shape, in which case there is no hit.
bool rayShape(const ShapeGeom& g, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, bool& contains);
bool containsPoint(const ShapeGeom& g, const btVector3& p);
}  // namespace engine::physics

namespace engine {
struct PhysicsWorld::Impl {
  PhysicsSettings settings;
  LayerMatrix layers;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<physics::LayerDispatcher> dispatcher;
  std::unique_ptr<physics::LayerPairFilter> pairFilter;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dyn;

  std::vector<std::unique_ptr<physics::BodyRec>> bodies;         // registration order
  std::vector<std::unique_ptr<physics::ColliderRec>> colliders;  // registration order
  std::unordered_map<const SceneObject*, physics::BodyRec*> bodyOf;
  std::vector<physics::ColliderRec*> triggers;
  std::vector<physics::PairKey> contacts, contactsNow;  // pairs touching after the last step
  std::vector<physics::PairKey> inside, insideNow;      // (trigger, body) overlaps after the last step
  struct BodyBounds {
    physics::BodyRec* body;
    btVector3 mn, mx;  // broadphase bounds
  };
  std::vector<BodyBounds> bodyScratch;  // bodies in the simulation, for the trigger tests
  bool structureDirty = false;
  uint64_t lastEpoch = ~0ull;
  // Own-object colliders with a body above them (they move with it), and scratch lists of the
  // pose sync; the next sync compares every collider (after a scene load).
  std::vector<physics::ColliderRec*> ridesOnBody, poseScratch;
  std::vector<SceneObject*> movedScratch;
  bool fullPoseSync = true;
  uint64_t lastLayerEpoch = ~0ull;
  uint64_t groupEpoch = ~0ull;  // layer epoch the bodies' proxy groups were last written at
  uint32_t nextId = 1;
  uint64_t steps = 0;
  size_t peakManifolds = 0;  // most contact manifolds after a step of this Bullet world
  int reoptimizeIn = 0;  // steps until the broadphase tree is rebuilt again (see rebuildStructure)
  std::unique_ptr<physics::RayTable> rayTable;  // moving bodies packed for rays; stale after any move
  std::unique_ptr<physics::RayLeafLists> rayLeaves;  // small sets packed for rays; stale likewise

  void makeBulletWorld();
  void destroyBulletWorld();
  void rebuildStructure();
  void optimizeTree();
  // Poses or the broadphase changed: the ray table and leaf lists are rebuilt (the fixed set's
  // too when something may have joined or left it).
  void raysStale(bool fixedSetToo);
  void syncPoses(World& w);
  void syncCollider(physics::ColliderRec& r);
  void syncTriggers();
  void buildBody(physics::BodyRec& b);
  void dropBody(physics::BodyRec& b);
  bool makeOwn(physics::ColliderRec& r, physics::FixedLeaf& out);
  void placeOwn(physics::ColliderRec& r);
  void dropOwn(physics::ColliderRec& r);
  void purgePairs(uint32_t id);
  void dropIgnoredPairs(const physics::BodyRec* only);
  void findBodyPairs(physics::BodyRec& b, bool bodiesOnly = true);
  void syncLayerGroups(uint64_t epoch);
  void refilterMovedLayers();
  void preTick(float dt);
  void writeBack();
  void collectAndDeliverEvents();
  physics::BodyRec* findOwner(const SceneObject* o) const;
};
}  // namespace engine
