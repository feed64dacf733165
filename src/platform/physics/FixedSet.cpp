// A large batch of statics joins Bullet's fixed set directly, built top-down in one pass.
//
// Through createProxy each static would be inserted into the moving set one leaf at a time (a
// walk of the tree and two node allocations per leaf), moved leaf by leaf to the fixed set two
// steps later, and the tree rebuilt twice for rays. Here the proxies are made as fixed-set leaves
// and the set's inner nodes are built once from flat arrays of leaf bounds, splitting as Bullet's
// own top-down rebuild does (at the centre of the bounds, on the axis that splits most evenly) and
// joining groups of up to eight leaves bottom-up (smallest joint box first).
#include <algorithm>
#include <vector>

#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
namespace {
constexpr int kBottomUp = 8;
constexpr int kMaxSplitDepth = 48;  // past it, groups split at the median (bounded depth, whatever the layout)

struct Item {
  btVector3 mn, mx;
  btDbvtNode* node;
};

btDbvtNode* newNode() { return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode(); }

btDbvtNode* join(btDbvtNode* a, btDbvtNode* b) {
  btDbvtNode* p = newNode();
  Merge(a->volume, b->volume, p->volume);
  p->parent = nullptr;
  p->childs[0] = a;
  p->childs[1] = b;
  a->parent = p;
  b->parent = p;
  return p;
}

// Bullet's measure of a box when joining bottom-up.
btScalar boxSize(const btVector3& mn, const btVector3& mx) {
  const btVector3 e = mx - mn;
  return e.x() * e.y() * e.z() + e.x() + e.y() + e.z();
}

btDbvtNode* bottomUp(const Item* it, int n) {
  btDbvtNode* nodes[kBottomUp];
  btVector3 mn[kBottomUp], mx[kBottomUp];
  for (int i = 0; i < n; ++i) {
    nodes[i] = it[i].node;
    mn[i] = it[i].mn;
    mx[i] = it[i].mx;
  }
  while (n > 1) {
    btScalar best = SIMD_INFINITY;
    int bi = 0, bj = 1;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        btVector3 a = mn[i], b = mx[i];
        a.setMin(mn[j]);
        b.setMax(mx[j]);
        const btScalar s = boxSize(a, b);
        if (s < best) {
          best = s;
          bi = i;
          bj = j;
        }
      }
    nodes[bi] = join(nodes[bi], nodes[bj]);
    mn[bi].setMin(mn[bj]);
    mx[bi].setMax(mx[bj]);
    --n;
    nodes[bj] = nodes[n];
    mn[bj] = mn[n];
    mx[bj] = mx[n];
  }
  return nodes[0];
}

btDbvtNode* topDown(Item* it, int n, int depth) {
  if (n <= kBottomUp) return n == 1 ? it[0].node : bottomUp(it, n);
  btVector3 mn = it[0].mn, mx = it[0].mx;
  for (int i = 1; i < n; ++i) {
    mn.setMin(it[i].mn);
    mx.setMax(it[i].mx);
  }
  // Centres are compared doubled (mn + mx), which needs no division.
  const btVector3 mid2 = mn + mx;
  int above[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const btVector3 c2 = it[i].mn + it[i].mx;
    for (int k = 0; k < 3; ++k) above[k] += c2[k] > mid2[k];
  }
  int axis = -1, evenness = n;
  for (int k = 0; k < 3; ++k) {
    const int e = std::abs(n - 2 * above[k]);
    if (above[k] > 0 && above[k] < n && e < evenness) {
      axis = k;
      evenness = e;
    }
  }
  int split = n / 2;
  if (axis < 0 || depth >= kMaxSplitDepth) {
    // No axis separates the centres (or the splits keep coming out lopsided): halve by the centre
    // on the longest axis.
    const btVector3 len = mx - mn;
    const int k = len.x() >= len.y() && len.x() >= len.z() ? 0 : (len.y() >= len.z() ? 1 : 2);
    std::nth_element(it, it + split, it + n,
                     [k](const Item& a, const Item& b) { return a.mn[k] + a.mx[k] < b.mn[k] + b.mx[k]; });
  } else {
    split = int(std::partition(it, it + n, [&](const Item& a) { return a.mn[axis] + a.mx[axis] <= mid2[axis]; }) - it);
  }
  btDbvtNode* left = topDown(it, split, depth + 1);
  return join(left, topDown(it + split, n - split, depth + 1));
}
}  // namespace

void addFixedBatch(btDbvtBroadphase& bp, const std::vector<FixedLeaf>& batch) {
  btDbvt& set = bp.m_sets[1];
  std::vector<Item> items;
  items.reserve(size_t(set.m_leaves) + batch.size());
  // The set's own leaves stay (proxies keep their nodes); its inner nodes are built anew.
  if (set.m_root) {
    std::vector<btDbvtNode*> stack{set.m_root};
    while (!stack.empty()) {
      btDbvtNode* n = stack.back();
      stack.pop_back();
      if (n->isleaf()) {
        items.push_back({n->volume.Mins(), n->volume.Maxs(), n});
        continue;
      }
      stack.push_back(n->childs[0]);
      stack.push_back(n->childs[1]);
      btAlignedFree(n);
    }
    set.m_root = nullptr;
  }
  constexpr int fixed = btDbvtBroadphase::STAGECOUNT;  // the stage of proxies in the fixed set
  for (const FixedLeaf& f : batch) {
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(f.mn, f.mx, f.co, f.group, f.mask);
    proxy->m_uniqueId = ++bp.m_gid;
    proxy->stage = fixed;
    btDbvtNode* leaf = newNode();
    leaf->volume = btDbvtVolume::FromMM(f.mn, f.mx);
    leaf->parent = nullptr;
    leaf->data = proxy;
    leaf->childs[1] = nullptr;
    proxy->leaf = leaf;
    proxy->links[0] = nullptr;
    proxy->links[1] = bp.m_stageRoots[fixed];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy;
    bp.m_stageRoots[fixed] = proxy;
    f.co->setBroadphaseHandle(proxy);
    items.push_back({f.mn, f.mx, leaf});
  }
  if (!items.empty()) {
    set.m_root = topDown(items.data(), int(items.size()), 0);
    set.m_root->parent = nullptr;
  }
  set.m_leaves = int(items.size());
  bp.m_fixedleft = 0;  // freshly built: nothing for Bullet's incremental reordering to do
  bp.m_needcleanup = true;
}
}  // namespace engine::physics
