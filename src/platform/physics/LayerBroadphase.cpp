#include "platform/physics/LayerBroadphase.h"

#include <algorithm>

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
  if (!noted_.empty()) logChange(absproxy);
  if (m_deferedcollide) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  // Bullet moves the leaf and, when it left its bounds, marks the clean-up and searches for
  // pairs; with the search deferred it does all but the search, which is done here instead.
  const bool cleanup = m_needcleanup;
  const bool fromFixed = static_cast<btDbvtProxy*>(absproxy)->stage == STAGECOUNT;
  m_needcleanup = false;
  m_deferedcollide = true;
  btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
  m_deferedcollide = false;
  const bool search = m_needcleanup;
  m_needcleanup = cleanup || search;
  if (!search) return;
  auto& proxy = *static_cast<btDbvtProxy*>(absproxy);
  if (!censusStale_ && fromFixed) count(proxy);
  const btOverlapFilterCallback* f = m_paircache->getOverlapFilterCallback();
  if (f != seenFilter_) {
    seenFilter_ = f;
    layerFilter_ = dynamic_cast<const LayerPairFilter*>(f);
  }
  const LayerPairFilter* filter = layerFilter_;
  PairSearchStats& stats = pairSearchStats();
  ++stats.searches;
  if (censusStale_) takeCensus();
  bool countOnly = onlyCounts(proxy, filter);
  if (!countOnly && censusShrunk_) {
    takeCensus();
    countOnly = onlyCounts(proxy, filter);
  }
  stats.countOnly += countOnly;
  if (!g_crossCheck || !f) {
    searchPairs(m_sets[1], proxy, filter);
    if (countOnly)
      noted_.push_back({proxy.m_uniqueId, proxy.leaf->volume, changes_.size(), -1});
    else
      searchPairs(m_sets[0], proxy, filter);
    return;
  }
  // Bullet's own search first (on a copy of nothing: it only records), then ours.
  Recorder bullet;
  bullet.filter = f;
  m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy.leaf, bullet);
  const int fixedMeetings = bullet.meetings;
  m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy.leaf, bullet);
  const int before = m_newpairs;
  g_offered.clear();
  searchPairs(m_sets[1], proxy, filter);
  if (countOnly)
    noted_.push_back({proxy.m_uniqueId, proxy.leaf->volume, changes_.size(), bullet.meetings - fixedMeetings});
  else
    searchPairs(m_sets[0], proxy, filter);
  ++stats.checked;
  if (g_offered != bullet.offered || m_newpairs - before != (countOnly ? fixedMeetings : bullet.meetings))
    ++stats.mismatches;
}

void LayerBroadphase::logChange(const btBroadphaseProxy* absproxy) {
  auto* proxy = static_cast<const btDbvtProxy*>(absproxy);
  const bool existed = proxy->stage != STAGECOUNT;
  changes_.push_back({proxy->m_uniqueId, existed ? proxy->leaf->volume : btDbvtVolume(), existed});
}

// The clean-up checks min(pairs, max(count, a tenth of the pairs)) pairs: once the count reaches
// the number of pairs, the rest of it changes nothing. The pair cache holds at this point exactly
// the pairs the clean-up will see (nothing in Bullet's collide adds or drops one before it).
void LayerBroadphase::settleCounts() {
  if (noted_.empty()) return;
  const int pairs = m_paircache->getNumOverlappingPairs();
  PairSearchStats& stats = pairSearchStats();
  // Latest first: the fewer changes since, the cheaper the count.
  for (size_t i = noted_.size(); i-- > 0;) {
    if (!g_crossCheck && m_newpairs >= pairs) break;
    const int n = countAtNote(noted_[i]);
    ++stats.counted;
    if (noted_[i].expected >= 0 && n != noted_[i].expected) ++stats.mismatches;
    m_newpairs += n;
  }
  noted_.clear();
  changes_.clear();
}

// What Bullet's walk of the dynamic set counted for a noted search: the leaves other than the
// searcher's whose boxes met its box, as the set stood then. Proxies changed since count with
// their box of then (or not at all if they had none); the others with their box of now, found
// by the same walk of the tree.
int LayerBroadphase::countAtNote(const Noted& note) {
  // Proxies changed since are marked with this count's number as their first change is met.
  if (++countNo_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    countNo_ = 1;
  }
  if (seen_.size() <= size_t(m_gid)) seen_.resize(size_t(m_gid) + 1, 0u);  // every id is at most m_gid
  seen_[size_t(note.proxy)] = countNo_;
  int n = 0;
  for (size_t k = note.logFrom; k < changes_.size(); ++k) {
    const Change& c = changes_[k];
    uint32_t& mark = seen_[size_t(c.proxy)];
    if (mark == countNo_) continue;
    mark = countNo_;
    if (c.existed && Intersect(c.before, note.box)) ++n;
  }
  if (!m_sets[0].m_root) return n;
  stack_.clear();
  stack_.push_back(m_sets[0].m_root);
  while (!stack_.empty()) {
    const btDbvtNode* node = stack_.back();
    stack_.pop_back();
    if (!Intersect(node->volume, note.box)) continue;
    if (node->isinternal()) {
      stack_.push_back(node->childs[0]);
      stack_.push_back(node->childs[1]);
    } else if (seen_[size_t(static_cast<const btBroadphaseProxy*>(node->data)->m_uniqueId)] != countNo_) {
      ++n;
    }
  }
  return n;
}

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int group, int mask, btDispatcher* dispatcher) {
  censusStale_ = true;
  btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
  if (!noted_.empty()) changes_.push_back({p->m_uniqueId, btDbvtVolume(), false});
  return p;
}

void LayerBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  censusShrunk_ = true;
  if (!noted_.empty()) logChange(proxy);
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  settleCounts();
  const int before = m_sets[0].m_leaves;
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);  // moves leaves at rest to the fixed set
  if (m_sets[0].m_leaves < before) censusShrunk_ = true;
}

void LayerBroadphase::resetPool(btDispatcher* dispatcher) {
  if (m_sets[0].m_leaves + m_sets[1].m_leaves == 0) {  // Bullet starts the count afresh
    noted_.clear();
    changes_.clear();
  }
  btDbvtBroadphase::resetPool(dispatcher);
}

// Whether the filter turns down every leaf of the dynamic set for this body (by the census).
bool LayerBroadphase::onlyCounts(const btBroadphaseProxy& p, const LayerPairFilter* filter) const {
  const int g = p.m_collisionFilterGroup;
  return filter && !others_ && (g & kBodyGroupBit) && (filter->layers.ignore[groupLayer(g)] & bodyLayers_) == bodyLayers_;
}

void LayerBroadphase::count(const btBroadphaseProxy& p) {
  const int g = p.m_collisionFilterGroup;
  if (g & kBodyGroupBit)
    bodyLayers_ |= 1u << groupLayer(g);
  else if (p.m_collisionFilterMask & kCollisionGroupBits)  // a trigger's mask is 0: it never pairs
    others_ = true;
}

void LayerBroadphase::takeCensus() {
  censusStale_ = false;
  censusShrunk_ = false;
  bodyLayers_ = 0;
  others_ = false;
  if (!m_sets[0].m_root) return;
  stack_.clear();
  stack_.push_back(m_sets[0].m_root);
  while (!stack_.empty()) {
    const btDbvtNode* n = stack_.back();
    stack_.pop_back();
    if (n->isinternal()) {
      stack_.push_back(n->childs[0]);
      stack_.push_back(n->childs[1]);
    } else {
      count(*static_cast<const btBroadphaseProxy*>(n->data));
    }
  }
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
