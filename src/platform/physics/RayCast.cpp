// Ray casts over the broadphase tree with exact ray maths for boxes, spheres and capsules.
//
// The tree is walked nearest child first and pruned by the best hit so far, so a ray stops
// looking once nothing closer can exist (the stock rayTest visits every leaf along the whole
// ray and runs a general convex cast on each). Triangle meshes go through Bullet's own test.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/physics/RayLeafList.h"
#include "platform/physics/RayMath.h"
#include "platform/physics/RayTable.h"
#include "platform/physics/RayTableStats.h"

namespace engine::physics {
namespace {
inline btScalar sq(btScalar x) { return x * x; }

// Entry of a ray into a sphere at `c`; false when missed or behind.
inline bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
  const btVector3 m = o - c;
  const btScalar b = m.dot(d);
  const btScalar cc = m.length2() - r * r;
  if (cc > 0 && b > 0) return false;  // outside and pointing away
  const btScalar disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  if (t < 0) t = 0;
  return true;
}

// Local ray in the frame `tr`.
inline void toLocal(const btTransform& tr, const btVector3& o, const btVector3& d, btVector3& lo, btVector3& ld) {
  lo = tr.invXform(o);
  ld = d * tr.getBasis();  // basis^T * d
}

void meshHit(btCollisionObject* co, const btCollisionShape* shape, const btTransform& tr, const RayQuery& q,
             btScalar limit, btScalar& t, bool& hit) {
  const btVector3 to = q.origin + q.dir * limit;
  btCollisionWorld::ClosestRayResultCallback cb(q.origin, to);
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), q.origin),
                                  btTransform(btQuaternion::getIdentity(), to), co, shape, tr, cb);
  hit = cb.hasHit();
  if (hit) t = cb.m_closestHitFraction * limit;
}

void testCollider(ColliderRec& r, btCollisionObject* co, const btTransform& tr, const RayQuery& q, Best& best) {
  if (!layerOk(q, r.object)) return;
  btScalar t;
  if (r.geom.kind == ShapeKind::Mesh) {
    bool hit;
    meshHit(co, r.shape.get(), tr, q, best.t, t, hit);
    if (hit) best.offer(t, r.object);
    return;
  }
  btVector3 lo, ld;
  toLocal(tr, q.origin, q.dir, lo, ld);
  bool contains;
  if (rayShape(r.geom, lo, ld, best.t, t, contains)) best.offer(t, r.object);
}

void testBody(BodyRec& b, btCollisionObject* co, const RayQuery& q, Best& best) {
  const btTransform& bodyTr = co->getWorldTransform();
  if (b.single) {
    // The same tests as testCollider's, on the body's own copy of its geometry: in a crowd most
    // bodies a ray meets hold its origin and are skipped here.
    const btVector3 lo = bodyTr.invXform(q.origin);
    if (containsPoint(b.singleGeom, lo)) return;
    if (!layerOk(q, b.object)) return;
    const btVector3 ld = q.dir * bodyTr.getBasis();
    btScalar t;
    bool contains;
    if (rayShape(b.singleGeom, lo, ld, best.t, t, contains)) best.offer(t, b.object);
    return;
  }
  if (!b.compound && b.parts.size() == 1) {
    // One collider at the body's own pose (a character's capsule): no pose product per ray.
    ColliderRec& p = *b.parts[0];
    if (p.geom.kind != ShapeKind::Mesh && containsPoint(p.geom, bodyTr.invXform(q.origin))) return;
    testCollider(p, co, bodyTr, q, best);
    return;
  }
  // A ray that starts inside any collider of a body never reports that body.
  for (ColliderRec* p : b.parts) {
    if (p->geom.kind == ShapeKind::Mesh) continue;
    if (containsPoint(p->geom, (bodyTr * p->local).invXform(q.origin))) return;
  }
  for (ColliderRec* p : b.parts) {
    const btTransform tr = bodyTr * p->local;
    testCollider(*p, co, tr, q, best);
  }
}

}  // namespace

void testLeaf(btCollisionObject* co, const RayQuery& q, Best& best) {
  Rec* rec = recOf(co);
  if (!rec) return;
  if (rec->isTrigger && !q.hitTriggers) return;
  if (rec->isBody) {
    testBody(*static_cast<BodyRec*>(rec), co, q, best);
    return;
  }
  testCollider(*static_cast<ColliderRec*>(rec), co, co->getWorldTransform(), q, best);
}

bool unturnedBoxOf(btCollisionObject* co, UnturnedBox& box) {
  const Rec* rec = recOf(co);
  if (!rec || rec->isBody || rec->isTrigger) return false;
  const auto* r = static_cast<const ColliderRec*>(rec);
  if (r->geom.kind != ShapeKind::Box || !isIdentity(co->getWorldTransform().getBasis())) return false;
  box.centre = co->getWorldTransform().getOrigin();
  box.half = r->geom.half;
  box.object = r->object;
  box.layer = r->object->layer();
  return true;
}

bool unturnedCapsuleOf(btCollisionObject* co, UnturnedCapsule& capsule) {
  const Rec* rec = recOf(co);
  if (!rec || !rec->isBody) return false;
  const auto* b = static_cast<const BodyRec*>(rec);
  if (!b->single || b->singleGeom.kind != ShapeKind::Capsule || !isIdentity(co->getWorldTransform().getBasis()))
    return false;
  capsule.centre = co->getWorldTransform().getOrigin();
  capsule.radius = b->singleGeom.radius;
  capsule.halfSegment = b->singleGeom.halfSegment;
  return true;
}

bool containsPoint(const ShapeGeom& g, const btVector3& p) {
  switch (g.kind) {
    case ShapeKind::Box:
      return insideBox(g.half, p);
    case ShapeKind::Sphere:
      return p.length2() <= g.radius * g.radius;
    case ShapeKind::Capsule: {
      const btScalar y = std::clamp(p.y(), -g.halfSegment, g.halfSegment);
      return sq(p.x()) + sq(p.y() - y) + sq(p.z()) <= g.radius * g.radius;
    }
    default:
      return false;  // meshes never contain a point
  }
}

bool rayShape(const ShapeGeom& g, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, bool& contains) {
  contains = containsPoint(g, o);
  if (contains) return false;
  switch (g.kind) {
    case ShapeKind::Box:
      return rayBox(g.half, o, d, maxT, t);
    case ShapeKind::Sphere:
      return raySphere(o, d, btVector3(0, 0, 0), g.radius, t) && t <= maxT;
    case ShapeKind::Capsule: {
      btScalar best = maxT;
      bool hit = false;
      // Side of the cylinder between the cap centres.
      const btScalar a = sq(d.x()) + sq(d.z());
      if (a > 1e-12f) {
        const btScalar b = o.x() * d.x() + o.z() * d.z();
        const btScalar c = sq(o.x()) + sq(o.z()) - g.radius * g.radius;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
          const btScalar tc = (-b - std::sqrt(disc)) / a;
          const btScalar y = o.y() + tc * d.y();
          if (tc >= 0 && tc <= best && std::fabs(y) <= g.halfSegment) {
            best = tc;
            hit = true;
          }
        }
      }
      btScalar ts;
      for (btScalar cy : {g.halfSegment, -g.halfSegment})
        if (raySphere(o, d, btVector3(0, cy, 0), g.radius, ts) && ts <= best) {
          best = ts;
          hit = true;
        }
      if (hit) t = best;
      return hit;
    }
    default:
      return false;
  }
}

namespace {
bool g_crossCheck = false;
bool g_tableOn = true;

// Depth-first over one broadphase set, nearer child first, pruned by the best hit so far. The
// stack is kept between rays (no allocation per ray) and grows for a degenerate tree.
void walkSet(const btDbvt& set, const Ray& ray, const RayQuery& q, Best& best) {
  struct Item {
    const btDbvtNode* n;
    btScalar t;
  };
  thread_local std::vector<Item> stack(64);
  Item* st = stack.data();
  size_t top = 0, cap = stack.size();
  auto push = [&](const btDbvtNode* n, btScalar t) {
    if (top == cap) {
      stack.resize(cap * 2);
      st = stack.data();
      cap = stack.size();
    }
    st[top++] = {n, t};
  };
  btScalar te;
  if (set.m_root && slab(set.m_root->volume, ray, best.t, te)) push(set.m_root, te);
  while (top > 0) {
    const Item it = st[--top];
    if (it.t > best.t) continue;
    const btDbvtNode* n = it.n;
    if (n->isleaf()) {
      auto* proxy = static_cast<btBroadphaseProxy*>(n->data);
      testLeaf(static_cast<btCollisionObject*>(proxy->m_clientObject), q, best);
      continue;
    }
    btScalar t0, t1;
    const bool h0 = slab(n->childs[0]->volume, ray, best.t, t0);
    const bool h1 = slab(n->childs[1]->volume, ray, best.t, t1);
    if (h0 && h1) {
      if (t0 <= t1) {
        push(n->childs[1], t1);
        push(n->childs[0], t0);
      } else {
        push(n->childs[0], t0);
        push(n->childs[1], t1);
      }
    } else if (h0) {
      push(n->childs[0], t0);
    } else if (h1) {
      push(n->childs[1], t1);
    }
  }
}

bool sameHit(const Best& a, const Best& b) {
  return a.found == b.found && (!a.found || (a.object == b.object && std::memcmp(&a.t, &b.t, sizeof a.t) == 0));
}
}  // namespace

RayTableStats& rayTableStats() {
  static RayTableStats s;
  return s;
}
void setRayCrossCheck(bool on) { g_crossCheck = on; }
void setRayTableEnabled(bool on) { g_tableOn = on; }

namespace {
// Cross-check: the same ray walked through both trees, compared bit for bit.
void checkAgainstWalk(btDbvtBroadphase& bp, const RayQuery& q, const Ray& ray, bool found, const RaycastHit& hit) {
  Best walked, got;
  walked.t = q.maxDistance;
  walkSet(bp.m_sets[1], ray, q, walked);
  walkSet(bp.m_sets[0], ray, q, walked);
  got.found = found;
  got.t = hit.distance;
  got.object = hit.object;
  RayTableStats& stats = rayTableStats();
  ++stats.checked;
  if (!sameHit(walked, got)) ++stats.mismatches;
}
}  // namespace

bool castRay(btDbvtBroadphase& bp, RayTable& table, const RayLeafLists& lists, const RayQuery& q, RaycastHit& hit) {
  RayTableStats& stats = rayTableStats();
  ++stats.casts;
  const Ray ray = makeRay(q);
  bool found = false;
  // Only bodies at one pose ask the very same rays; elsewhere remembering would cost more than
  // it saves.
  const bool remember = g_tableOn && table.hasTwins();
  if (const RaycastHit* known = remember ? table.cache().find(q, found) : nullptr) {
    ++stats.fromCache;
    if (found) hit = *known;
  } else {
    // The fixed set (statics, bodies at rest) first, then the dynamic set: the order a single
    // walk of both trees from their roots takes.
    // A small set is tested leaf by leaf, a bigger fixed set through its grid, where that
    // settles the ray; otherwise the set is walked.
    Best best;
    best.t = q.maxDistance;
    const bool fixedDone = g_tableOn && ((lists.fixed.usable() && lists.fixed.cast(ray, q, best)) ||
                                         (lists.fixedGrid.usable() && lists.fixedGrid.cast(ray, q, best)));
    if (!fixedDone) walkSet(bp.m_sets[1], ray, q, best);
    if (g_tableOn && table.cast(ray, q, best))
      ++stats.fromTable;
    else if (!(g_tableOn && lists.moving.usable() && lists.moving.cast(ray, q, best)))
      walkSet(bp.m_sets[0], ray, q, best);
    found = best.found;
    if (found) {
      hit.object = best.object;
      hit.distance = best.t;
      hit.point = gv(q.origin + q.dir * best.t);
    }
    if (remember) table.cache().remember(q, found, hit);
  }
  if (g_crossCheck && g_tableOn) checkAgainstWalk(bp, q, ray, found, hit);
  return found;
}
}  // namespace engine::physics
