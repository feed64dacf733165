// Ray casts over the broadphase tree with exact ray maths for boxes, spheres and capsules.
//
// The tree is walked nearest child first and pruned by the best hit so far, so a ray stops
// looking once nothing closer can exist (the stock rayTest visits every leaf along the whole
// ray and runs a general convex cast on each). Triangle meshes go through Bullet's own test.
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
static_assert(sizeof(btScalar) == 4, "the node test is written for single-precision Bullet");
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

struct Ray {
  btVector3 o, d, inv;
  __m128 o4, inv4;  // x, y, z lanes of o and inv (the fourth is not read)
};

// Entry distance of the ray into a node's box, within [0, tMax]: the slab test of the three axes
// at once (node tests are most of a ray's cost).
inline bool slab(const btDbvtVolume& v, const Ray& r, btScalar tMax, btScalar& tEnter) {
  const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Mins().m_floats), r.o4), r.inv4);
  const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Maxs().m_floats), r.o4), r.inv4);
  const __m128 lo = _mm_min_ps(a, b), hi = _mm_max_ps(a, b);
  const __m128 t0 = _mm_max_ss(_mm_max_ss(lo, _mm_shuffle_ps(lo, lo, 1)), _mm_max_ss(_mm_movehl_ps(lo, lo), _mm_setzero_ps()));
  const __m128 t1 = _mm_min_ss(_mm_min_ss(hi, _mm_shuffle_ps(hi, hi, 1)), _mm_min_ss(_mm_movehl_ps(hi, hi), _mm_set_ss(tMax)));
  tEnter = _mm_cvtss_f32(t0);
  return _mm_comile_ss(t0, t1);
}

struct Best {
  bool found = false;
  btScalar t;
  SceneObject* object = nullptr;
  void offer(btScalar tt, SceneObject* o) {
    if (tt < t || (!found && tt <= t)) {
      found = true;
      t = tt;
      object = o;
    }
  }
};

inline bool layerOk(const RayQuery& q, const SceneObject* o) { return (q.layerMask >> (o->layer() & 31)) & 1u; }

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
}  // namespace

bool containsPoint(const ShapeGeom& g, const btVector3& p) {
  switch (g.kind) {
    case ShapeKind::Box:
      return std::fabs(p.x()) <= g.half.x() && std::fabs(p.y()) <= g.half.y() && std::fabs(p.z()) <= g.half.z();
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
    case ShapeKind::Box: {
      btScalar t0 = 0, t1 = maxT;
      for (int i = 0; i < 3; ++i) {
        const btScalar h = g.half[i];
        if (d[i] == 0) {
          if (std::fabs(o[i]) > h) return false;
          continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar a = (-h - o[i]) * inv, b = (h - o[i]) * inv;
        if (a > b) std::swap(a, b);
        if (a > t0) t0 = a;
        if (b < t1) t1 = b;
        if (t0 > t1) return false;
      }
      t = t0;
      return true;
    }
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

bool castRay(btDbvtBroadphase& bp, const RayQuery& q, RaycastHit& hit) {
  Ray ray{q.origin, q.dir, {}, {}, {}};
  // An axis the ray does not move along (or so little that 1/d overflows) gets a large finite
  // inverse: the node test then never meets 0 * inf.
  for (int i = 0; i < 3; ++i) {
    const btScalar inv = q.dir[i] != 0 ? 1 / q.dir[i] : btScalar(1e30);
    ray.inv[i] = std::isfinite(inv) ? inv : btScalar(1e30);
  }
  ray.o4 = _mm_setr_ps(q.origin.x(), q.origin.y(), q.origin.z(), 0);
  ray.inv4 = _mm_setr_ps(ray.inv.x(), ray.inv.y(), ray.inv.z(), 0);
  Best best;
  best.t = q.maxDistance;

  // Depth-first, nearer child first, pruned by the best hit so far. The stack is kept between
  // rays (no allocation per ray) and grows for a degenerate tree.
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
  for (const btDbvt& set : bp.m_sets)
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
  if (!best.found) return false;
  hit.object = best.object;
  hit.distance = best.t;
  hit.point = gv(q.origin + q.dir * best.t);
  return true;
}
}  // namespace engine::physics
