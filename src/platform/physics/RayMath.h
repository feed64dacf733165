#pragma once
// The pieces a ray cast shares between the broadphase walk (RayCast.cpp) and the packed body
// table (RayTable.cpp): the ray with its inverse direction, the node box test, the nearest hit.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <utility>

#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
static_assert(sizeof(btScalar) == 4, "the node test is written for single-precision Bullet");

struct Ray {
  btVector3 o, d, inv;
  __m128 o4, inv4;  // x, y, z lanes of o and inv (the fourth is not read)
};

// v / s, the three quotients in one division (each lane rounded as a scalar division is).
inline btVector3 dividedBy(const Vec3& v, float s) {
  alignas(16) float out[4];
  _mm_store_ps(out, _mm_div_ps(_mm_setr_ps(v.x, v.y, v.z, 1), _mm_set1_ps(s)));
  return btVector3(out[0], out[1], out[2]);
}

inline Ray makeRay(const RayQuery& q) {
  Ray ray{q.origin, q.dir, {}, {}, {}};
  // An axis the ray does not move along (or so little that 1/d overflows) gets a large finite
  // inverse: the node test then never meets 0 * inf. The three quotients in one division (each
  // lane rounded as a scalar division is).
  const __m128 d = _mm_setr_ps(q.dir.x(), q.dir.y(), q.dir.z(), 0);
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1), d);
  const __m128 abs = _mm_and_ps(inv, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
  const __m128 usable = _mm_and_ps(_mm_cmpneq_ps(d, _mm_setzero_ps()), _mm_cmplt_ps(abs, _mm_set1_ps(INFINITY)));
  const __m128 inv4 = _mm_or_ps(_mm_and_ps(usable, inv), _mm_andnot_ps(usable, _mm_set1_ps(1e30f)));
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, inv4);
  ray.inv = btVector3(lanes[0], lanes[1], lanes[2]);
  ray.o4 = _mm_setr_ps(q.origin.x(), q.origin.y(), q.origin.z(), 0);
  ray.inv4 = _mm_setr_ps(lanes[0], lanes[1], lanes[2], 0);  // the fourth lane 0, as the slab test expects
  return ray;
}

// Entry distance of the ray into the box [mn, mx], within [0, tMax]: the slab test of the three
// axes at once (node tests are most of a ray's cost). `mn` and `mx` point at x, y, z.
inline bool slab(const btScalar* mn, const btScalar* mx, const Ray& r, btScalar tMax, btScalar& tEnter) {
  const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(mn), r.o4), r.inv4);
  const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(mx), r.o4), r.inv4);
  const __m128 lo = _mm_min_ps(a, b), hi = _mm_max_ps(a, b);
  const __m128 t0 = _mm_max_ss(_mm_max_ss(lo, _mm_shuffle_ps(lo, lo, 1)), _mm_max_ss(_mm_movehl_ps(lo, lo), _mm_setzero_ps()));
  const __m128 t1 = _mm_min_ss(_mm_min_ss(hi, _mm_shuffle_ps(hi, hi, 1)), _mm_min_ss(_mm_movehl_ps(hi, hi), _mm_set_ss(tMax)));
  tEnter = _mm_cvtss_f32(t0);
  return _mm_comile_ss(t0, t1);
}
inline bool slab(const btDbvtVolume& v, const Ray& r, btScalar tMax, btScalar& tEnter) {
  return slab(v.Mins().m_floats, v.Maxs().m_floats, r, tMax, tEnter);
}

// Limits of the packed sets (the ray table, the leaf lists), outside which they stand aside for
// the walk: their answers are exact only within them.
constexpr float kPackedMaxLength = 2048;  // longer rays are walked
constexpr float kPackedMaxCoord = 65536;  // boxes or origins farther out
constexpr float kPackedSlack = 4;         // boxes entered this far beyond the nearest hit are left out
// A direction component that is not 0 must be at least this: a nearly parallel ray magnifies the
// rounding of its box entries (by 1 / the component) past what kPackedSlack allows for.
constexpr float kPackedMinSlope = 0.05f;
constexpr float kPackedEmpty = 1e30f;  // an empty slot's box: a point no ray reaches

inline bool packedBox(const btVector3& mn, const btVector3& mx) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(mn[i]) < kPackedMaxCoord) || !(std::fabs(mx[i]) < kPackedMaxCoord) || !(mn[i] <= mx[i])) return false;
  return true;
}
// A ray of this length (`limit`) that the packed sets answer exactly.
inline bool packedRay(const RayQuery& q, btScalar limit) {
  if (!(limit <= kPackedMaxLength)) return false;
  // Per axis: a direction component that is not 0 but below the slope, or an origin not inside
  // the range; the three axes at once (the fourth lane is not read).
  const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 d = _mm_and_ps(_mm_loadu_ps(q.dir.m_floats), abs);
  const __m128 o = _mm_and_ps(_mm_loadu_ps(q.origin.m_floats), abs);
  const __m128 steep = _mm_and_ps(_mm_cmpneq_ps(d, _mm_setzero_ps()), _mm_cmplt_ps(d, _mm_set1_ps(kPackedMinSlope)));
  const __m128 out = _mm_cmpnlt_ps(o, _mm_set1_ps(kPackedMaxCoord));
  return (_mm_movemask_ps(_mm_or_ps(steep, out)) & 7) == 0;
}

// A box in its own frame (half extents `h`): whether it holds `p`, and where a ray from outside
// enters it within maxT (the leaf tests of RayCast.cpp; the ray grid's unturned boxes).
inline bool insideBox(const btVector3& h, const btVector3& p) {
  return std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() && std::fabs(p.z()) <= h.z();
}
// `inv` holds 1 / d on the axes where d is not 0.
inline bool rayBox(const btVector3& h, const btVector3& o, const btVector3& d, const btScalar* inv, btScalar maxT,
                   btScalar& t) {
  btScalar t0 = 0, t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    btScalar a = (-h[i] - o[i]) * inv[i], b = (h[i] - o[i]) * inv[i];
    if (a > b) std::swap(a, b);
    if (a > t0) t0 = a;
    if (b < t1) t1 = b;
    if (t0 > t1) return false;
  }
  t = t0;
  return true;
}
inline bool rayBox(const btVector3& h, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t) {
  btScalar inv[3];
  for (int i = 0; i < 3; ++i) inv[i] = d[i] != 0 ? 1 / d[i] : 0;
  return rayBox(h, o, d, inv, maxT, t);
}

inline bool isIdentity(const btMatrix3x3& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != (r == c ? 1.f : 0.f)) return false;
  return true;
}

// Depth of a broadphase tree node below its root.
inline int depthOf(const btDbvtNode* n) {
  int d = 0;
  for (; n->parent; n = n->parent) ++d;
  return d;
}

// The walk goes down the tree nearer child first (the child whose box the ray enters first; the
// first child on equal entries) and finishes a child's subtree before the other's. So of two
// leaves, the first met is the one under the nearer child of their lowest common node: true when
// that is `b` (`da`, `db` their depths; a leaf is not met before itself).
inline bool walkMeetsBefore(const btDbvtNode* b, int db, const btDbvtNode* a, int da, const Ray& ray, btScalar t) {
  const btDbvtNode* cb = b;  // the child of the common node on b's side
  for (; da > db; --da) a = a->parent;
  for (; db > da; --db) cb = b, b = b->parent;
  while (a != b) {
    a = a->parent;
    cb = b, b = b->parent;
  }
  if (cb == b) return false;  // the same leaf
  btScalar t0, t1;
  slab(a->childs[0]->volume, ray, t, t0);
  slab(a->childs[1]->volume, ray, t, t1);
  return cb == (t0 <= t1 ? a->childs[0] : a->childs[1]);
}

// Nearest hit so far. The first hit within the ray's length is taken, then only strictly nearer
// ones: among equal distances the first one met wins.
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
}  // namespace engine::physics
