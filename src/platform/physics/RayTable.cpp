// The packed body table and its grid (see RayTable.h).
//
// Why the results are the walk's, bit for bit. The walk of the dynamic set visits leaves nearest
// box first and keeps the first of the nearest hits; a leaf is skipped only when its box starts
// beyond the best hit so far. The table tests every body whose box the ray enters within the
// walk's limit, with the same tests on a copy of the same pose (the same floating-point
// operations, so the same distances), so it knows the nearest hit. That body is the walk's answer
// when its box starts no later than its hit, so the walk cannot skip it (checked with the walk's
// own box test); where several bodies are hit at exactly that distance, the one the walk meets
// first, found from the tree (firstInWalk). The grid only leaves out cells starting well beyond
// the nearest hit (kSlack: far more than the rounding of any hit within kPackedMaxLength). Where any of
// this cannot be settled, the ray walks the dynamic set.
#include "platform/physics/RayTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/physics/RayTableStats.h"

namespace engine::physics {
namespace {
constexpr int kMinBodies = 64;       // a smaller dynamic set is walked (cheaper than a rebuild per step)
constexpr float kSlack = kPackedSlack;  // cells starting this far beyond the nearest hit are left out
constexpr float kRegisterPad = 0.1f; // a body is listed in every cell its box grown by this meets
constexpr float kEdge = 0.05f;       // the ray's cells: those within this of its path
constexpr float kFirstCell = 2;      // cell size, doubled until the grid has at most
constexpr size_t kCellsPerGroup = 4; // this many cells per group of bodies (plus kSpareCells):
constexpr size_t kSpareCells = 64;   // the grid is cleared and filled on every rebuild
constexpr float kEmpty = kPackedEmpty;
}  // namespace

void RayTable::Slots::resize(size_t n) {
  for (auto* v : {&mnx, &mny, &mnz, &mxx, &mxy, &mxz, &cx, &cy, &cz, &r2, &hs}) v->resize(n);
  group.resize(n);
}

void RayTable::refreshChanged(const std::vector<std::unique_ptr<BodyRec>>& bodies, const btDbvtBroadphase& bp,
                              uint64_t layerEpoch) {
  if (layerEpoch != layerEpoch_) {
    layerEpoch_ = layerEpoch;
    cache_.newGeneration();
  }
  if (!stale_) {
    if (moved_.empty()) return;
    cache_.newGeneration();
    bool patched = true;
    for (const BodyRec* b : moved_) patched = patched && patch(*b, bp);
    moved_.clear();
    if (patched) {
      ++rayTableStats().patches;
      return;
    }
  }
  stale_ = false;
  moved_.clear();
  cache_.newGeneration();
  ++rayTableStats().rebuilds;
  build(bodies, bp);
}

// A moved body's new pose and leaf box, as build() would read them. Only the body's own leaf
// changed (a move updates that leaf alone); the tree's inner nodes, which firstInWalk reads, are
// read live. False where only a rebuild will do: the body was not in the table (it joined the
// dynamic set from the fixed set, say), its box is out of range, or too many moved.
bool RayTable::patch(const BodyRec& b, const btDbvtBroadphase& bp) {
  constexpr size_t kMaxLoose = 8;  // each is tested by every ray
  if (!b.body || !b.single) return false;
  auto* proxy = static_cast<const btDbvtProxy*>(b.body->getBroadphaseHandle());
  if (!proxy || !proxy->leaf || proxy->stage == btDbvtBroadphase::STAGECOUNT) return false;
  const size_t loose = groups_.size() - looseFrom_;
  if (entries_.size() - loose != size_t(bp.m_sets[0].m_leaves)) return false;
  const btDbvtVolume& v = proxy->leaf->volume;
  if (!packedBox(v.Mins(), v.Maxs())) return false;
  const Entry now{b.body->getWorldTransform(), b.singleGeom, v.Mins(), v.Maxs(), proxy->leaf, b.object};
  for (size_t gi = looseFrom_; gi < groups_.size(); ++gi) {  // moved before: takes its new place
    Entry& e = entries_[groups_[gi].first];
    if (e.leaf != proxy->leaf) continue;
    e = now;
    groups_[gi].mn = now.mn;
    groups_[gi].mx = now.mx;
    return true;
  }
  if (loose == kMaxLoose) return false;
  for (Entry& e : entries_) {
    if (e.leaf != proxy->leaf || !e.object) continue;
    e.object = nullptr;  // stays in its group (same pose as the others there), skipped
    groups_.push_back({uint32_t(entries_.size()), 1, now.mn, now.mx, 0});
    entries_.push_back(now);
    return true;
  }
  return false;
}

void RayTable::build(const std::vector<std::unique_ptr<BodyRec>>& bodies, const btDbvtBroadphase& bp) {
  usable_ = false;
  entries_.clear();
  if (bp.m_sets[0].m_leaves < kMinBodies) return;
  for (const auto& bptr : bodies) {
    const BodyRec& b = *bptr;
    if (!b.body || !b.single) continue;
    auto* proxy = static_cast<const btDbvtProxy*>(b.body->getBroadphaseHandle());
    if (!proxy || !proxy->leaf || proxy->stage == btDbvtBroadphase::STAGECOUNT) continue;  // fixed set: walked
    const btDbvtVolume& v = proxy->leaf->volume;
    if (!packedBox(v.Mins(), v.Maxs())) return;
    entries_.push_back({b.body->getWorldTransform(), b.singleGeom, v.Mins(), v.Maxs(), proxy->leaf, b.object});
  }
  // Anything else in the dynamic set (a compound body, a moving trigger, a static not yet moved
  // to the fixed set): the walk takes the rays.
  if (entries_.empty() || entries_.size() != size_t(bp.m_sets[0].m_leaves)) return;
  group();
  index();
  usable_ = true;
}

namespace {
// What makes two bodies answer every ray alike: pose and shape, bit for bit.
struct PoseKey {
  float f[17];
  uint32_t kind;
};
PoseKey keyOf(const btTransform& t, const ShapeGeom& g) {
  PoseKey k{};
  int i = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) k.f[i++] = t.getBasis()[r][c];
  for (int c = 0; c < 3; ++c) k.f[i++] = t.getOrigin()[c];
  for (int c = 0; c < 3; ++c) k.f[i++] = g.half[c];
  k.f[i++] = g.radius;
  k.f[i++] = g.halfSegment;
  k.kind = uint32_t(g.kind);
  return k;
}
uint64_t hashOf(const PoseKey& k) {
  uint32_t w[sizeof(PoseKey) / 4];
  std::memcpy(w, &k, sizeof w);
  uint64_t h = 1469598103934665603ull;
  for (uint32_t x : w) h = (h ^ x) * 1099511628211ull;
  return h;
}
}  // namespace

void RayTable::group() {
  struct Item {
    uint64_t hash;
    uint32_t idx;
    bool operator<(const Item& o) const { return hash != o.hash ? hash < o.hash : idx < o.idx; }
  };
  std::vector<Item> items(entries_.size());
  std::vector<PoseKey> keys(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    keys[i] = keyOf(entries_[i].pose, entries_[i].geom);
    items[i] = {hashOf(keys[i]), i};
  }
  std::sort(items.begin(), items.end());
  std::vector<Entry> grouped;
  grouped.reserve(entries_.size());
  groups_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const Entry& e = entries_[items[i].idx];
    const bool same = i > 0 && items[i].hash == items[i - 1].hash &&
                      std::memcmp(&keys[items[i].idx], &keys[items[i - 1].idx], sizeof(PoseKey)) == 0;
    if (same) {
      Group& g = groups_.back();
      ++g.count;
      g.mn.setMin(e.mn);
      g.mx.setMax(e.mx);
    } else {
      groups_.push_back({uint32_t(grouped.size()), 1, e.mn, e.mx, 0});
    }
    grouped.push_back(e);
  }
  entries_.swap(grouped);
  looseFrom_ = groups_.size();
}

void RayTable::index() {
  float minX = kPackedMaxCoord, maxX = -kPackedMaxCoord, minZ = kPackedMaxCoord, maxZ = -kPackedMaxCoord;
  for (const Group& g : groups_) {
    minX = std::min(minX, g.mn.x());
    maxX = std::max(maxX, g.mx.x());
    minZ = std::min(minZ, g.mn.z());
    maxZ = std::max(maxZ, g.mx.z());
  }
  x0_ = minX - 1;
  z0_ = minZ - 1;
  cell_ = kFirstCell;
  for (;;) {
    nx_ = int((maxX + 1 - x0_) / cell_) + 1;
    nz_ = int((maxZ + 1 - z0_) / cell_) + 1;
    if (size_t(nx_) * size_t(nz_) <= kCellsPerGroup * groups_.size() + kSpareCells) break;
    cell_ *= 2;
  }
  invCell_ = 1 / cell_;
  const size_t cells = size_t(nx_) * size_t(nz_);
  auto range = [&](const Group& g, int& i0, int& i1, int& j0, int& j1) {
    i0 = cellX(g.mn.x() - kRegisterPad);
    i1 = cellX(g.mx.x() + kRegisterPad);
    j0 = cellZ(g.mn.z() - kRegisterPad);
    j1 = cellZ(g.mx.z() + kRegisterPad);
  };
  std::vector<uint32_t>& count = scratch_;
  count.assign(cells, 0);
  int i0, i1, j0, j1;
  for (const Group& g : groups_) {
    range(g, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) ++count[size_t(j) * size_t(nx_) + size_t(i)];
  }
  cellStart_.assign(cells + 1, 0);
  for (size_t k = 0; k < cells; ++k) cellStart_[k + 1] = cellStart_[k] + ((count[k] + 3) & ~3u);
  const size_t n = cellStart_[cells];
  slots_.resize(n);
  std::fill(slots_.mnx.begin(), slots_.mnx.end(), kEmpty);
  std::fill(slots_.mny.begin(), slots_.mny.end(), kEmpty);
  std::fill(slots_.mnz.begin(), slots_.mnz.end(), kEmpty);
  std::fill(slots_.mxx.begin(), slots_.mxx.end(), kEmpty);
  std::fill(slots_.mxy.begin(), slots_.mxy.end(), kEmpty);
  std::fill(slots_.mxz.begin(), slots_.mxz.end(), kEmpty);
  std::fill(slots_.r2.begin(), slots_.r2.end(), -1.f);
  std::vector<uint32_t>& fill = scratch_;
  fill.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t gi = 0; gi < groups_.size(); ++gi) {
    const Group& g = groups_[gi];
    const Entry& e = entries_[g.first];
    // The exact origin-inside rule on four bodies at once, for the common case (a capsule that
    // never turned: its local frame is the world's, shifted). Others take the scalar tests.
    const bool fast = e.geom.kind == ShapeKind::Capsule && isIdentity(e.pose.getBasis());
    range(g, i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const uint32_t s = fill[size_t(j) * size_t(nx_) + size_t(i)]++;
        slots_.mnx[s] = g.mn.x();
        slots_.mny[s] = g.mn.y();
        slots_.mnz[s] = g.mn.z();
        slots_.mxx[s] = g.mx.x();
        slots_.mxy[s] = g.mx.y();
        slots_.mxz[s] = g.mx.z();
        slots_.cx[s] = e.pose.getOrigin().x();
        slots_.cy[s] = e.pose.getOrigin().y();
        slots_.cz[s] = e.pose.getOrigin().z();
        slots_.r2[s] = fast ? e.geom.radius * e.geom.radius : -1.f;
        slots_.hs[s] = e.geom.halfSegment;
        slots_.group[s] = gi;
      }
  }
}

int RayTable::cellX(float x) const {
  return int(std::clamp((x - x0_) * invCell_, 0.f, float(nx_ - 1)));
}
int RayTable::cellZ(float z) const {
  return int(std::clamp((z - z0_) * invCell_, 0.f, float(nz_ - 1)));
}

void RayTable::testCell(size_t k, const Ray& ray, const RayQuery& q, btScalar limit, Near& near) {
  const __m128 ox = _mm_set1_ps(ray.o.x()), oy = _mm_set1_ps(ray.o.y()), oz = _mm_set1_ps(ray.o.z());
  const __m128 ix = _mm_set1_ps(ray.inv.x()), iy = _mm_set1_ps(ray.inv.y()), iz = _mm_set1_ps(ray.inv.z());
  const __m128 tMax = _mm_set1_ps(limit), zero = _mm_setzero_ps();
  const Slots& s = slots_;
  for (uint32_t i = cellStart_[k], end = cellStart_[k + 1]; i < end; i += 4) {
    // The walk's box test, four boxes at once (the same operations lane by lane).
    const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mnx[i]), ox), ix);
    const __m128 bx = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mxx[i]), ox), ix);
    const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mny[i]), oy), iy);
    const __m128 by = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mxy[i]), oy), iy);
    const __m128 az = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mnz[i]), oz), iz);
    const __m128 bz = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&s.mxz[i]), oz), iz);
    const __m128 t0 = _mm_max_ps(_mm_max_ps(_mm_min_ps(ax, bx), _mm_min_ps(ay, by)), _mm_max_ps(_mm_min_ps(az, bz), zero));
    const __m128 t1 = _mm_min_ps(_mm_min_ps(_mm_max_ps(ax, bx), _mm_max_ps(ay, by)), _mm_min_ps(_mm_max_ps(az, bz), tMax));
    const __m128 enters = _mm_cmple_ps(t0, t1);
    if (!_mm_movemask_ps(enters)) continue;
    // containsPoint of an unturned capsule, exactly: the local point is origin - centre.
    const __m128 lx = _mm_sub_ps(ox, _mm_loadu_ps(&s.cx[i]));
    const __m128 ly = _mm_sub_ps(oy, _mm_loadu_ps(&s.cy[i]));
    const __m128 lz = _mm_sub_ps(oz, _mm_loadu_ps(&s.cz[i]));
    const __m128 h = _mm_loadu_ps(&s.hs[i]);
    const __m128 dy = _mm_sub_ps(ly, _mm_min_ps(_mm_max_ps(ly, _mm_sub_ps(zero, h)), h));
    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, lx), _mm_mul_ps(dy, dy)), _mm_mul_ps(lz, lz));
    const __m128 inside = _mm_cmple_ps(d2, _mm_loadu_ps(&s.r2[i]));
    for (int m = _mm_movemask_ps(_mm_andnot_ps(inside, enters)); m; m &= m - 1)
      testGroup(s.group[i + uint32_t(__builtin_ctz(unsigned(m)))], q, limit, near);
  }
}

void RayTable::testGroup(uint32_t gi, const RayQuery& q, btScalar limit, Near& near) {
  Group& g = groups_[gi];
  if (g.seen == ray_) return;  // listed in an earlier cell too
  g.seen = ray_;
  // testBody's tests for a body of one collider, on the copy of its pose: once for the group
  // (the same pose and shape give the same answers), the layer for each body. A body holding the
  // origin is no hit (rayShape's own containment test).
  const Entry& e = entries_[g.first];
  const btVector3 lo = e.pose.invXform(q.origin);
  bool tested = false, hit = false;
  btScalar t = 0;
  for (uint32_t idx = g.first; idx < g.first + g.count; ++idx) {
    const SceneObject* o = entries_[idx].object;
    if (!o || !layerOk(q, o)) continue;  // moved away, or a layer the ray does not see
    if (!tested) {
      tested = true;
      const btVector3 ld = q.dir * e.pose.getBasis();
      bool contains;
      hit = rayShape(e.geom, lo, ld, limit, t, contains);
    }
    if (!hit) return;
    if (near.entry < 0 || t < near.t) {
      near.t = t;
      near.entry = int(idx);
      near.tied->clear();
      near.tied->push_back(int(idx));
    } else if (t == near.t) {
      near.tied->push_back(int(idx));
    }
  }
}

// Of the tied bodies, the one the tree walk meets first (walkMeetsBefore). Every tied body is met
// at all if its box starts no later than the hit (the walk's best distance never drops below it).
int RayTable::firstInWalk(const Ray& ray, btScalar t) const {
  btScalar te;
  for (int idx : tied_) {
    const Entry& e = entries_[size_t(idx)];
    if (!slab(e.mn.m_floats, e.mx.m_floats, ray, t, te)) return -1;
  }
  int first = tied_[0];
  int firstDepth = depthOf(entries_[size_t(first)].leaf);  // a pile's leaves hang hundreds deep
  for (size_t k = 1; k < tied_.size(); ++k) {
    const btDbvtNode* b = entries_[size_t(tied_[k])].leaf;
    const int depth = depthOf(b);
    if (walkMeetsBefore(b, depth, entries_[size_t(first)].leaf, firstDepth, ray, t)) {
      first = tied_[k];
      firstDepth = depth;
    }
  }
  return first;
}

bool RayTable::cast(const Ray& ray, const RayQuery& q, Best& best) {
  if (!usable_) return false;
  const btScalar limit = best.t;  // the ray's length, or the fixed set's hit
  if (!packedRay(q, limit)) return false;
  const btVector3& o = q.origin;
  if (++ray_ == 0) {
    for (Group& g : groups_) g.seen = 0;
    ray_ = 1;
  }

  // The ray's span over the grid's rectangle, then its columns (along X) in the ray's order,
  // and in each column its cells (along Z) in the ray's order, until they start beyond the
  // nearest hit by kSlack.
  const float dx = q.dir.x(), dz = q.dir.z();
  const float gx1 = x0_ + float(nx_) * cell_, gz1 = z0_ + float(nz_) * cell_;
  float tA = 0, tB = limit;
  auto clip = [&](float oc, float d, float lo, float hi) {
    if (d == 0) {
      if (oc < lo - kEdge || oc > hi + kEdge) tB = -1;
      return;
    }
    float a = (lo - kEdge - oc) / d, b = (hi + kEdge - oc) / d;
    if (a > b) std::swap(a, b);
    tA = std::max(tA, a);
    tB = std::min(tB, b);
  };
  clip(o.x(), dx, x0_, gx1);
  clip(o.z(), dz, z0_, gz1);
  Near near;
  near.tied = &tied_;
  if (tA <= tB) {
    const float xa = o.x() + dx * tA, xb = o.x() + dx * tB;
    const int ia = cellX(std::min(xa, xb) - kEdge), ib = cellX(std::max(xa, xb) + kEdge);
    const int istep = dx < 0 ? -1 : 1;
    for (int i = dx < 0 ? ib : ia;; i += istep) {
      float ta = tA, tb = tB;
      if (dx != 0) {
        float a = (x0_ + float(i) * cell_ - kEdge - o.x()) / dx, b = (x0_ + float(i + 1) * cell_ + kEdge - o.x()) / dx;
        if (a > b) std::swap(a, b);
        ta = std::max(ta, a);
        tb = std::min(tb, b);
      }
      const float stop = (near.entry < 0 ? limit : near.t) + kSlack;
      if (ta > stop) break;
      if (ta <= tb) {
        const float za = o.z() + dz * ta, zb = o.z() + dz * tb;
        const int ja = cellZ(std::min(za, zb) - kEdge), jb = cellZ(std::max(za, zb) + kEdge);
        const int jstep = dz < 0 ? -1 : 1;
        for (int j = dz < 0 ? jb : ja;; j += jstep) {
          if (dz != 0) {
            const float edge = dz > 0 ? z0_ + float(j) * cell_ - kEdge : z0_ + float(j + 1) * cell_ + kEdge;
            if (std::max(ta, (edge - o.z()) / dz) > (near.entry < 0 ? limit : near.t) + kSlack) break;
          }
          testCell(size_t(j) * size_t(nx_) + size_t(i), ray, q, limit, near);
          if (j == (dz < 0 ? ja : jb)) break;
        }
      }
      if (i == (dx < 0 ? ia : ib)) break;
    }
  }
  // Bodies moved since the rebuild, wherever they are: the walk's box test, then as in a cell.
  btScalar te;
  for (size_t gi = looseFrom_; gi < groups_.size(); ++gi)
    if (slab(groups_[gi].mn.m_floats, groups_[gi].mx.m_floats, ray, limit, te)) testGroup(uint32_t(gi), q, limit, near);
  if (near.entry < 0) return true;                  // no body hit within the limit
  if (best.found && near.t >= best.t) return true;  // equal: the fixed set's hit is met first
  if (tied_.size() > 1) {
    ++rayTableStats().ties;
    near.entry = firstInWalk(ray, near.t);
    if (near.entry < 0) return false;
  }
  const Entry& e = entries_[size_t(near.entry)];
  if (!slab(e.mn.m_floats, e.mx.m_floats, ray, near.t, te)) return false;  // the walk could skip it
  best.found = true;
  best.t = near.t;
  best.object = e.object;
  return true;
}
}  // namespace engine::physics
