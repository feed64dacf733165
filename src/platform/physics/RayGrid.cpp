// The leaves of a broadphase set binned into a grid for rays (see RayGrid.h).
//
// Why the results are the walk's, bit for bit: the grid only finds the leaves to test. Every
// leaf whose box the ray enters within reach (the limit, then the nearest hit so far plus
// kPackedSlack) is tested with the walk's own box test and leaf test, as the leaf lists do
// (RayLeafList.cpp), and LeafHits settles the answer the same way. A leaf hit at distance h
// holds the hit point o + d h in its box, so it is listed in the cell holding that point: each
// leaf is binned into every cell its box overlaps, widened by a padding far beyond the rounding
// of the cell steps. The cells are stepped nearest first until one starts beyond reach; every
// leaf hit within nearest + kPackedSlack / 2 is then tested, which is all the settling needs.
#include "platform/physics/RayGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/physics/RayLeafStats.h"

namespace engine::physics {
namespace {
// Cells per leaf at most: finer grids step through more empty cells.
constexpr double kCellsPerLeaf = 4;
}  // namespace

RayGridStats& rayGridStats() {
  static RayGridStats s;
  return s;
}

void RayGrid::build(const btDbvt& set) {
  usable_ = false;
  start_.clear();
  items_.clear();
  boxes_.clear();
  leaves_.clear();
  objects_.clear();
  unturned_.clear();
  builtLeaves_ = set.m_leaves;
  if (size_t(set.m_leaves) <= kRayLeafListMax || size_t(set.m_leaves) > kRayGridMax) return;  // a list's, or walked
  ++rayGridStats().builds;
  if (!collectLeaves(set, leaves_, objects_)) return;
  const size_t n = leaves_.size();
  btVector3 lo(kPackedMaxCoord, kPackedMaxCoord, kPackedMaxCoord), hi = -lo, sum(0, 0, 0);
  boxes_.resize(n);
  unturned_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const btVector3& mn = leaves_[i]->volume.Mins();
    const btVector3& mx = leaves_[i]->volume.Maxs();
    if (!unturnedBoxOf(objects_[i], unturned_[i])) unturned_[i].object = nullptr;
    for (int a = 0; a < 3; ++a) {
      boxes_[i].mn[a] = mn[a];
      boxes_[i].mx[a] = mx[a];
    }
    boxes_[i].mn[3] = boxes_[i].mx[3] = 0;
    lo.setMin(mn);
    hi.setMax(mx);
    sum += mx - mn;
  }
  // Cells about a leaf's mean size, coarser if that makes more than kCellsPerLeaf per leaf.
  const btVector3 extent = hi - lo, mean = sum / btScalar(n);
  double cell[3], cells = 1;
  for (int a = 0; a < 3; ++a) {
    cell[a] = std::max({double(mean[a]), double(extent[a]) / 1024, 1e-3});
    cells *= std::max(1.0, std::ceil(double(extent[a]) / cell[a]));
  }
  if (cells > kCellsPerLeaf * double(n)) {
    const double f = std::cbrt(cells / (kCellsPerLeaf * double(n)));
    for (double& c : cell) c *= f;
  }
  int steps = 0;
  for (int a = 0; a < 3; ++a) steps += dims_[a] = std::max(1, int(std::ceil(double(extent[a]) / cell[a])));
  // The padding covers, many times over, the rounding of where a ray crosses from cell to cell:
  // a few units in the last place of the coordinates, magnified by at most 1 / kPackedMinSlope,
  // and the sum of the cell widths along each axis (half a unit in the last place of a distance
  // within kPackedMaxLength per step).
  btScalar far = 0;
  for (int a = 0; a < 3; ++a) far = std::max({far, std::fabs(lo[a]), std::fabs(hi[a])});
  const btScalar pad = btScalar(0.01) + far * btScalar(1e-4) + btScalar(steps) * btScalar(2.5e-4);
  lo_ = lo - btVector3(pad, pad, pad);
  hi_ = hi + btVector3(pad, pad, pad);
  lo_.setW(0);  // the fourth lanes of the packed steps: plain numbers, though never read
  hi_.setW(0);
  size_[3] = invSize_[3] = 1;
  lastCell_[3] = 0;
  size_t total = 1;
  for (int a = 0; a < 3; ++a) {
    size_[a] = (hi_[a] - lo_[a]) / float(dims_[a]);
    invSize_[a] = 1 / size_[a];
    lastCell_[a] = float(dims_[a] - 1);
    total *= size_t(dims_[a]);
  }
  // Each leaf in every cell its widened box overlaps; counted, then placed.
  auto range = [&](size_t i, int a, int& c0, int& c1) {
    c0 = std::clamp(int((boxes_[i].mn[a] - pad - lo_[a]) * invSize_[a]), 0, dims_[a] - 1);
    c1 = std::clamp(int((boxes_[i].mx[a] + pad - lo_[a]) * invSize_[a]), 0, dims_[a] - 1);
  };
  auto eachCell = [&](size_t i, auto&& fn) {
    int x0, x1, y0, y1, z0, z1;
    range(i, 0, x0, x1);
    range(i, 1, y0, y1);
    range(i, 2, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) fn((size_t(z) * size_t(dims_[1]) + size_t(y)) * size_t(dims_[0]) + size_t(x));
  };
  start_.assign(total + 1, 0);
  for (size_t i = 0; i < n; ++i) eachCell(i, [&](size_t c) { ++start_[c + 1]; });
  for (size_t c = 0; c < total; ++c) start_[c + 1] += start_[c];
  items_.resize(start_[total]);
  seen_.assign(n, 0);
  stamp_ = 0;
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < n; ++i) eachCell(i, [&](size_t c) { items_[fill[c]++] = uint16_t(i); });
  usable_ = true;
}

bool RayGrid::cast(const Ray& ray, const RayQuery& q, Best& best) const {
  RayGridStats& stats = rayGridStats();
  ++stats.sets;
  const btScalar limit = best.t;
  if (!packedRay(q, limit)) return false;
  LeafHits hits(limit);
  // Where the ray is within the cells' extent: nowhere, and no leaf is entered.
  btScalar tIn;
  if (slab(lo_.m_floats, hi_.m_floats, ray, limit, tIn)) {
    // Leaves listed in several cells are tested once: a stamp per leaf and ray.
    if (++stamp_ == 0) {  // wrapped: forget every stamp
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    const uint32_t stamp = stamp_;
    uint32_t* seen = seen_.data();
    // The ray's first cell, and per axis the distance to the cell's far boundary and across a
    // cell, the three axes at once (the fourth lane is not read).
    const __m128 zero = _mm_setzero_ps(), d4 = _mm_loadu_ps(ray.d.m_floats);
    const __m128 lo4 = _mm_loadu_ps(lo_.m_floats), size4 = _mm_loadu_ps(size_), dims4 = _mm_loadu_ps(lastCell_);
    const __m128 p = _mm_add_ps(ray.o4, _mm_mul_ps(d4, _mm_set1_ps(tIn)));
    const __m128 cellF =
        _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(zero, _mm_mul_ps(_mm_sub_ps(p, lo4), _mm_loadu_ps(invSize_))), dims4)));
    const __m128 up = _mm_and_ps(_mm_cmpgt_ps(d4, zero), _mm_set1_ps(1));
    const __m128 moves = _mm_cmpneq_ps(d4, zero);
    const __m128 far = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(lo4, _mm_mul_ps(_mm_add_ps(cellF, up), size4)), ray.o4), ray.inv4);
    alignas(16) float next[4], delta[4], at[4];
    _mm_store_ps(next, _mm_or_ps(_mm_and_ps(moves, far), _mm_andnot_ps(moves, _mm_set1_ps(kPackedEmpty))));
    _mm_store_ps(delta, _mm_mul_ps(size4, _mm_and_ps(ray.inv4, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)))));
    _mm_store_ps(at, cellF);
    // Cells left before the ray leaves the grid along each axis, and the index step of a cell.
    int left[3];
    ptrdiff_t stride[3];
    const ptrdiff_t rows[3] = {1, dims_[0], ptrdiff_t(dims_[0]) * dims_[1]};
    size_t c = 0;
    for (int a = 0; a < 3; ++a) {
      const int k = int(at[a]);
      c += size_t(k) * size_t(rows[a]);
      left[a] = ray.d[a] > 0 ? dims_[a] - 1 - k : k;
      stride[a] = ray.d[a] > 0 ? rows[a] : -rows[a];
    }
    btScalar reach = limit;
    for (;;) {
      for (uint32_t k = start_[c], e = start_[c + 1]; k < e; ++k) {
        const uint16_t leaf = items_[k];
        if (seen[leaf] == stamp) continue;
        seen[leaf] = stamp;
        btScalar te;
        if (!slab(boxes_[leaf].mn, boxes_[leaf].mx, ray, limit, te) || te > reach) continue;
        hits.test(unturned_[leaf], objects_[leaf], leaf, ray, q);
        reach = hits.reach();
      }
      const int a = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
      if (next[a] > reach || left[a] == 0) break;  // the next cell starts beyond reach, or outside
      --left[a];
      c += size_t(stride[a]);
      next[a] += delta[a];  // the sum's rounding, over the at most 2048 / cell steps, is far inside the padding
    }
  }
  auto enters = [&](uint32_t leaf, btScalar limit, btScalar& te) {
    return slab(boxes_[leaf].mn, boxes_[leaf].mx, ray, limit, te);
  };
  if (!hits.settle(ray, leaves_, enters, best, stats.ties)) return false;
  ++stats.settled;
  return true;
}
}  // namespace engine::physics
