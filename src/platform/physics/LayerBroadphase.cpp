#include "platform/physics/LayerBroadphase.h"

#include "platform/physics/PairGroups.h"
#include "platform/physics/PairSearchStats.h"

namespace engine::physics {
namespace {
bool g_crossCheck = false;

// Bullet's tree collider for a moved leaf, recording the pairs the filter lets through.
struct Recorder : btDbvt::ICollide {
  const btOverlapFilterCallback* filter;
  std::vector<std::pair<const void*, const void*>> offered;
  int meetings = 0;
  void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
    if (na == nb) return;
    auto* pa = static_cast<btBroadphaseProxy*>(na->data);
    auto* pb = static_cast<btBroadphaseProxy*>(nb->data);
    if (filter->needBroadphaseCollision(pa, pb)) offered.push_back({pa, pb});
    ++meetings;
  }
};
std::vector<std::pair<const void*, const void*>> g_offered;  // what searchPairs offered (cross-check)
}  // namespace

PairSearchStats& pairSearchStats() {
  static PairSearchStats s;
  return s;
}
void setPairSearchCrossCheck(bool on) { g_crossCheck = on; }

void LayerBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
  if (m_deferedcollide) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  // Bullet moves the leaf and, when it left its bounds, marks the clean-up and searches for
  // pairs; with the search deferred it does all but the search, which is done here instead.
  const bool cleanup = m_needcleanup;
  m_needcleanup = false;
  m_deferedcollide = true;
  btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
  m_deferedcollide = false;
  const bool search = m_needcleanup;
  m_needcleanup = cleanup || search;
  if (!search) return;
  auto& proxy = *static_cast<btDbvtProxy*>(absproxy);
  const btOverlapFilterCallback* f = m_paircache->getOverlapFilterCallback();
  const auto* filter = dynamic_cast<const LayerPairFilter*>(f);
  PairSearchStats& stats = pairSearchStats();
  ++stats.searches;
  if (!g_crossCheck || !f) {
    searchPairs(m_sets[1], proxy, filter);
    searchPairs(m_sets[0], proxy, filter);
    return;
  }
  // Bullet's own search first (on a copy of nothing: it only records), then ours.
  Recorder bullet;
  bullet.filter = f;
  m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy.leaf, bullet);
  m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy.leaf, bullet);
  const int before = m_newpairs;
  g_offered.clear();
  searchPairs(m_sets[1], proxy, filter);
  searchPairs(m_sets[0], proxy, filter);
  ++stats.checked;
  if (g_offered != bullet.offered || m_newpairs - before != bullet.meetings) ++stats.mismatches;
}

// Bullet's walk of one tree against a moved leaf (collideTTpersistentStack with the leaf as the
// second tree): the same boxes tested in the same order, each leaf met passed to the pair cache
// if the filter lets it through, and counted as Bullet counts it.
void LayerBroadphase::searchPairs(const btDbvt& set, btDbvtProxy& proxy, const LayerPairFilter* filter) {
  if (!set.m_root) return;
  const btDbvtNode* leaf = proxy.leaf;
  const btDbvtVolume& box = leaf->volume;
  stack_.clear();
  stack_.push_back(set.m_root);
  while (!stack_.empty()) {
    const btDbvtNode* n = stack_.back();
    stack_.pop_back();
    if (n == leaf || !Intersect(n->volume, box)) continue;
    if (n->isinternal()) {
      stack_.push_back(n->childs[0]);
      stack_.push_back(n->childs[1]);
      continue;
    }
    auto* other = static_cast<btBroadphaseProxy*>(n->data);
    if (!filter || pairWanted(filter->layers, other, &proxy)) {
      m_paircache->addOverlappingPair(other, &proxy);
      if (g_crossCheck) g_offered.push_back({other, &proxy});
    }
    ++m_newpairs;
  }
}
}  // namespace engine::physics
