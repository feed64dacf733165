// A broadphase set's leaves packed for rays (see RayLeafList.h).
//
// Why the results are the walk's, bit for bit. The walk (walkSet in RayCast.cpp) keeps the
// nearest hit, the first one met among equal distances, and skips a leaf only when its box
// starts beyond the best hit so far. The packed tree tests every leaf (testLeaf, the walk's test)
// whose box the ray enters within the walk's limit (the walk's own box test lane by lane; a
// node's boxes hold its leaves' boxes), except those entered beyond the nearest hit by kSlack
// (far more than the rounding of a hit against its box within kMaxLength). A leaf's own nearest hit
// does not depend on the limit it is tested with, so this gives the nearest distance of the
// whole set. Until the walk takes the nearest hit, its best is the next distance some other leaf
// is hit at, or farther; so it goes down to a leaf hit nearest when that leaf's box starts by
// then (checked with the walk's box test): every box above it in the tree holds its box. If one
// object holds the nearest hit, that is the walk's answer. Hits of several objects at the very
// same distance go to the one the walk meets first, found from the tree (firstInWalk), when the
// walk meets them all: their boxes start by that distance.
#include "platform/physics/RayLeafList.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {
constexpr float kMaxLength = 2048;  // longer rays are walked
constexpr float kMaxCoord = 65536;  // boxes or origins farther out make the list stand aside
constexpr float kSlack = 4;         // leaves entered this far beyond the nearest hit are not tested
// A direction component that is not 0 must be at least this: a nearly parallel ray magnifies the
// rounding of its box entries (by 1 / the component) past what kSlack allows for.
constexpr float kMinSlope = 0.05f;
constexpr float kEmpty = 1e30f;  // a padding slot's box: a point no ray reaches

bool saneBox(const btVector3& mn, const btVector3& mx) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(mn[i]) < kMaxCoord) || !(std::fabs(mx[i]) < kMaxCoord) || !(mn[i] <= mx[i])) return false;
  return true;
}
}  // namespace

RayLeafStats& rayLeafStats() {
  static RayLeafStats s;
  return s;
}

// The ray in four lanes each, for slab() on a node's four boxes at once.
struct RayLeafList::Lanes {
  __m128 ox, oy, oz, ix, iy, iz, tMax;
  Lanes(const Ray& r, btScalar limit)
      : ox(_mm_set1_ps(r.o.x())), oy(_mm_set1_ps(r.o.y())), oz(_mm_set1_ps(r.o.z())), ix(_mm_set1_ps(r.inv.x())),
        iy(_mm_set1_ps(r.inv.y())), iz(_mm_set1_ps(r.inv.z())), tMax(_mm_set1_ps(limit)) {}
};

// slab() of RayMath.h on the node's four boxes (the same operations lane by lane): a bit per box
// entered, the entries in `t0`.
inline int RayLeafList::Node::enters(const Lanes& l, __m128& t0) const {
  const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mnx), l.ox), l.ix);
  const __m128 bx = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxx), l.ox), l.ix);
  const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mny), l.oy), l.iy);
  const __m128 by = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxy), l.oy), l.iy);
  const __m128 az = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mnz), l.oz), l.iz);
  const __m128 bz = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxz), l.oz), l.iz);
  t0 = _mm_max_ps(_mm_max_ps(_mm_min_ps(ax, bx), _mm_min_ps(ay, by)), _mm_max_ps(_mm_min_ps(az, bz), _mm_setzero_ps()));
  const __m128 t1 = _mm_min_ps(_mm_min_ps(_mm_max_ps(ax, bx), _mm_max_ps(ay, by)), _mm_min_ps(_mm_max_ps(az, bz), l.tMax));
  return _mm_movemask_ps(_mm_cmple_ps(t0, t1));
}

void RayLeafList::build(const btDbvt& set, size_t maxLeaves) {
  usable_ = false;
  nodes_.clear();
  leaves_.clear();
  objects_.clear();
  builtLeaves_ = set.m_leaves;
  if (set.m_leaves < 0 || size_t(set.m_leaves) > maxLeaves) return;
  struct Collect : btDbvt::ICollide {
    std::vector<const btDbvtNode*>& out;
    explicit Collect(std::vector<const btDbvtNode*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
  } collect(leaves_);
  if (set.m_root) btDbvt::enumLeaves(set.m_root, collect);
  const size_t n = leaves_.size();
  centres_.resize(n);
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const btDbvtVolume& v = leaves_[i]->volume;
    if (!saneBox(v.Mins(), v.Maxs())) return;
    centres_[i] = v.Mins() + v.Maxs();
    order_[i] = uint32_t(i);
    objects_.push_back(static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaves_[i]->data)->m_clientObject));
  }
  flat_ = n <= kFlat;
  if (flat_) {
    // Nodes of four leaves side by side, all tested: cheaper than a tree's walk on a few dozen.
    for (size_t i = 0; i < n; i += 4) makeNode(i, std::min(n, i + 4));
  } else {
    nodes_.reserve(n / 2 + 1);
    makeNode(0, n);
  }
  usable_ = true;
}

// Halves [begin, end) of order_ at the median of the centres along their longest spread.
size_t RayLeafList::split(size_t begin, size_t end) {
  btVector3 lo = centres_[order_[begin]], hi = lo;
  for (size_t k = begin + 1; k < end; ++k) {
    lo.setMin(centres_[order_[k]]);
    hi.setMax(centres_[order_[k]]);
  }
  const btVector3 spread = hi - lo;
  const int axis = spread.maxAxis();
  const size_t mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + long(begin), order_.begin() + long(mid), order_.begin() + long(end),
                   [&](uint32_t a, uint32_t b) { return centres_[a][axis] < centres_[b][axis]; });
  return mid;
}

// A node over the leaves order_[begin, end): four children at most, each a leaf or a node of
// its own. Returns its index.
uint32_t RayLeafList::makeNode(size_t begin, size_t end) {
  const uint32_t self = uint32_t(nodes_.size());
  nodes_.emplace_back();
  size_t parts[5] = {begin, 0, 0, 0, end};
  int count = 0;
  if (end - begin <= 4) {
    count = int(end - begin);
    for (int c = 0; c <= count; ++c) parts[c] = begin + size_t(c);
  } else {
    parts[2] = split(begin, end);
    parts[1] = split(begin, parts[2]);
    parts[3] = split(parts[2], end);
    count = 4;
  }
  for (int c = 0; c < 4; ++c) {
    Node& node = nodes_[self];
    node.mnx[c] = node.mny[c] = node.mnz[c] = node.mxx[c] = node.mxy[c] = node.mxz[c] = kEmpty;
    node.child[c] = 0;
  }
  for (int c = 0; c < count; ++c) {
    const size_t b = parts[c], e = parts[c + 1];
    btVector3 mn(kEmpty, kEmpty, kEmpty), mx(-kEmpty, -kEmpty, -kEmpty);
    for (size_t k = b; k < e; ++k) {
      mn.setMin(leaves_[order_[k]]->volume.Mins());
      mx.setMax(leaves_[order_[k]]->volume.Maxs());
    }
    const int32_t child = e - b == 1 ? -1 - int32_t(order_[b]) : int32_t(makeNode(b, e));
    Node& node = nodes_[self];  // makeNode may have moved it
    node.child[c] = child;
    node.mnx[c] = mn.x();
    node.mny[c] = mn.y();
    node.mnz[c] = mn.z();
    node.mxx[c] = mx.x();
    node.mxy[c] = mx.y();
    node.mxz[c] = mx.z();
  }
  return self;
}

bool RayLeafList::cast(const Ray& ray, const RayQuery& q, Best& best) const {
  RayLeafStats& stats = rayLeafStats();
  ++stats.sets;
  const btScalar limit = best.t;
  if (!(limit <= kMaxLength)) return false;
  for (int i = 0; i < 3; ++i)
    if ((q.dir[i] != 0 && std::fabs(q.dir[i]) < kMinSlope) || !(std::fabs(q.origin[i]) < kMaxCoord)) return false;

  // Every leaf hit at the nearest distance (of more than one object: a tie), and the next
  // distance any other leaf is hit at. Boxes entered beyond the nearest hit by kSlack are left
  // out: what they hold is hit beyond nearest + kSlack / 2.
  bool found = false, tie = false;
  btScalar nearest = 0, next = limit;
  constexpr size_t kMaxTied = 32;
  uint32_t at[kMaxTied];
  SceneObject* hitBy[kMaxTied];
  size_t nAt = 0;
  auto test = [&](uint32_t leaf) {
    Best own;
    own.t = limit;
    testLeaf(objects_[leaf], q, own);
    if (!own.found) return true;
    if (!found || own.t < nearest) {
      if (found) next = nearest;
      found = true;
      tie = false;
      nearest = own.t;
      nAt = 0;
    } else if (own.t == nearest) {
      tie |= own.object != hitBy[0];
      if (nAt == kMaxTied) return false;
    } else {
      next = std::min(next, own.t);
      return true;
    }
    at[nAt] = leaf;
    hitBy[nAt++] = own.object;
    return true;
  };
  if (flat_) {
    // The leaves entered, nearest entry first.
    struct Entered {
      float t;
      uint32_t leaf;
    } entered[kFlat];
    size_t n = 0;
    const Lanes lanes(ray, limit);
    alignas(16) float t0s[4];
    for (const Node& node : nodes_) {
      __m128 t0;
      int m = node.enters(lanes, t0);
      if (!m) continue;
      _mm_store_ps(t0s, t0);
      for (; m; m &= m - 1) {
        const int c = __builtin_ctz(unsigned(m));
        entered[n++] = {t0s[c], uint32_t(-1 - node.child[c])};
      }
    }
    for (size_t k = 1; k < n; ++k)
      for (size_t j = k; j > 0 && entered[j].t < entered[j - 1].t; --j) std::swap(entered[j], entered[j - 1]);
    for (size_t k = 0; k < n; ++k) {
      if (found && entered[k].t > nearest + kSlack) break;
      if (!test(entered[k].leaf)) return false;
    }
  } else if (!nodes_.empty()) {
    // Depth first, nearer boxes first.
    struct Item {
      float t;
      uint32_t node;
    };
    Item stack[64];
    size_t top = 0;
    stack[top++] = {0, 0};
    const Lanes lanes(ray, limit);
    alignas(16) float t0s[4];
    while (top > 0) {
      const Item it = stack[--top];
      if (found && it.t > nearest + kSlack) continue;
      const Node& node = nodes_[it.node];
      __m128 t0;
      int m = node.enters(lanes, t0);
      if (!m) continue;
      _mm_store_ps(t0s, t0);
      // Children by entry, farthest pushed first.
      Item kids[4];
      int nk = 0;
      for (; m; m &= m - 1) {
        const int c = __builtin_ctz(unsigned(m));
        if (found && t0s[c] > nearest + kSlack) continue;
        if (node.child[c] < 0) {
          if (!test(uint32_t(-1 - node.child[c]))) return false;
          continue;
        }
        int j = nk++;
        for (; j > 0 && kids[j - 1].t < t0s[c]; --j) kids[j] = kids[j - 1];
        kids[j] = {t0s[c], uint32_t(node.child[c])};
      }
      if (top + size_t(nk) > 64) return false;
      for (int k = 0; k < nk; ++k) stack[top++] = kids[k];
    }
  }
  next = std::min(next, nearest + kSlack / 2);
  if (!found || (best.found && nearest >= best.t)) {  // on equal distances the earlier set's hit is met first
    ++stats.settled;
    return true;
  }
  btScalar te;
  size_t first = 0;
  if (!tie) {
    // Until the walk takes one of them its best hit is `next` or farther: it goes down to any of
    // them whose box starts by then.
    while (first < nAt && !slab(leaves_[at[first]]->volume, ray, next, te)) ++first;
    if (first == nAt) return false;
  } else {
    // The walk must meet every one of them, whatever it took before.
    for (size_t k = 0; k < nAt; ++k)
      if (!slab(leaves_[at[k]]->volume, ray, nearest, te)) return false;
    ++stats.ties;
    first = firstInWalk(ray, nearest, at, nAt);
  }
  best.found = true;
  best.t = nearest;
  best.object = hitBy[first];
  ++stats.settled;
  return true;
}

namespace {
int depthOf(const btDbvtNode* n) {
  int d = 0;
  for (; n->parent; n = n->parent) ++d;
  return d;
}
}  // namespace

// The walk goes down the tree nearer child first (the child whose box the ray enters first; the
// first child on equal entries) and finishes a child's subtree before the other's. So of two
// leaves, the first met is the one under the nearer child of their lowest common node.
size_t RayLeafList::firstInWalk(const Ray& ray, btScalar t, const uint32_t* at, size_t n) const {
  size_t first = 0;
  for (size_t k = 1; k < n; ++k) {
    const btDbvtNode* a = leaves_[at[first]];
    const btDbvtNode* b = leaves_[at[k]];
    int da = depthOf(a), db = depthOf(b);
    const btDbvtNode* cb = b;  // the child of the common node on b's side
    for (; da > db; --da) a = a->parent;
    for (; db > da; --db) cb = b, b = b->parent;
    while (a != b) {
      a = a->parent;
      cb = b, b = b->parent;
    }
    btScalar t0, t1;
    slab(a->childs[0]->volume, ray, t, t0);
    slab(a->childs[1]->volume, ray, t, t1);
    if (cb == (t0 <= t1 ? a->childs[0] : a->childs[1])) first = k;
  }
  return first;
}
}  // namespace engine::physics
