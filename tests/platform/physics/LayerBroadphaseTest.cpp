// The broadphase's own pair search against Bullet's plain one, driven by the same calls: a pile of
// bodies on a layer that ignores itself, over a bed of statics that give many pairs. Each step
// moves a few bodies past their bounds (the searches), touches the rest in place, and between the
// searches others change: bodies move again (one twice in a step), one comes back from the fixed
// set, one is destroyed, one is made. The clean-up of stale pairs reads the count of meetings, so after each step both
// pair caches must hold the same pairs in the same order and the clean-up must stand at the same
// place.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/physics/LayerBroadphase.h"
#include "platform/physics/PairGroups.h"
#include "platform/physics/PairSearchStats.h"

namespace {
using namespace engine::physics;
using engine::LayerMatrix;

constexpr int kRunnerLayer = 8;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;

struct Box {
  btVector3 mn, mx;
};

// One broadphase and the proxies it made, in the order they were made.
struct Side {
  std::unique_ptr<btDbvtBroadphase> bp;
  std::vector<btBroadphaseProxy*> bodies;  // null once destroyed
  std::vector<btBroadphaseProxy*> statics;  // the broadphase frees no proxy itself
  explicit Side(std::unique_ptr<btDbvtBroadphase> b, btOverlapFilterCallback* filter) : bp(std::move(b)) {
    bp->m_fupdates = 0;  // as the physics world sets it
    bp->getOverlappingPairCache()->setOverlapFilterCallback(filter);
  }
  ~Side() {
    for (auto* p : bodies)
      if (p) bp->destroyProxy(p, nullptr);
    for (auto* p : statics) bp->destroyProxy(p, nullptr);
  }
  btBroadphaseProxy* make(const Box& b, bool body) {
    const int group = body ? bodyGroup(btBroadphaseProxy::DefaultFilter, kRunnerLayer) : kStaticGroup;
    const int mask = body ? int(btBroadphaseProxy::AllFilter) : int(btBroadphaseProxy::DefaultFilter);
    btBroadphaseProxy* p = bp->createProxy(b.mn, b.mx, 0, nullptr, group, mask, nullptr);
    if (!body) statics.push_back(p);
    return p;
  }
  // The pairs in the cache's order, by the proxies' ids (the same on both sides), and where the
  // clean-up will start next.
  std::pair<std::vector<std::pair<int, int>>, int> state() {
    std::vector<std::pair<int, int>> pairs;
    const btBroadphasePairArray& a = bp->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < a.size(); ++i) pairs.push_back({a[i].m_pProxy0->m_uniqueId, a[i].m_pProxy1->m_uniqueId});
    return {pairs, bp->m_cid};
  }
};

Box around(const btVector3& c, float half) { return {c - btVector3(half, half, half), c + btVector3(half, half, half)}; }

TEST(LayerBroadphaseTest, CleanUpOfStalePairsMatchesBulletsAcrossChangesBetweenSearches) {
  LayerMatrix layers;
  layers.ignore[kRunnerLayer] |= 1u << kRunnerLayer;
  LayerPairFilter filter(layers);
  for (const bool crossCheck : {false, true}) {
    SCOPED_TRACE(crossCheck ? "cross-check on" : "cross-check off");
    setPairSearchCrossCheck(crossCheck);
    const PairSearchStats stats0 = pairSearchStats();
    Side plain(std::make_unique<btDbvtBroadphase>(), &filter), ours(std::make_unique<LayerBroadphase>(), &filter);
    Side* sides[] = {&plain, &ours};
    std::mt19937 rng(11);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // A 9 x 9 bed of statics 0.5 apart, each 1.2 wide: a body in the pile meets about ten.
    for (auto* s : sides)
      for (int i = 0; i < 81; ++i)
        s->make(around(btVector3(-2 + 0.5f * float(i % 9), 0, -2 + 0.5f * float(i / 9)), 0.6f), false);
    std::vector<btVector3> at;
    for (int i = 0; i < 30; ++i) at.push_back(btVector3(uni(-1, 1), uni(0, 0.5f), uni(-1, 1)));
    for (auto* s : sides)
      for (const auto& c : at) s->bodies.push_back(s->make(around(c, 0.5f), true));
    const int resting = 3;  // left alone from step 2 on: it moves to the fixed set, then comes back
    for (int step = 0; step < 40; ++step) {
      // Everything the step does, drawn once and done on both sides alike.
      std::vector<std::pair<int, btVector3>> moves;  // body, new centre, in order
      for (int k = 0; k < 4; ++k) {
        const int i = int(rng() % at.size());
        const bool teleport = rng() % 4 == 0;
        moves.push_back({i, teleport ? btVector3(uni(-1, 1), uni(0, 0.5f), uni(-1, 1))
                                     : at[i] + btVector3(uni(-0.4f, 0.4f), uni(-0.1f, 0.1f), uni(-0.4f, 0.4f))});
      }
      if (step % 7 == 6) moves.push_back({resting, btVector3(uni(-1, 1), 0.2f, uni(-1, 1))});
      moves.push_back({moves[0].first, moves[0].second + btVector3(uni(-0.4f, 0.4f), 0, uni(-0.4f, 0.4f))});  // twice
      const int destroyAfter = step % 5 == 1 ? int(rng() % at.size()) : -1;
      const bool makeOne = step % 6 == 3;
      const btVector3 made(uni(-1, 1), uni(0, 0.5f), uni(-1, 1));
      for (auto* s : sides) {
        for (size_t i = 0; i < at.size(); ++i)  // in place: stays in the dynamic set, no search
          if (s->bodies[i] && (int(i) != resting || step < 2)) {
            const Box b = around(at[i], 0.5f);
            s->bp->setAabb(s->bodies[i], b.mn, b.mx, nullptr);
          }
        for (size_t k = 0; k < moves.size(); ++k) {
          const Box b = around(moves[k].second, 0.5f);
          if (btBroadphaseProxy* p = s->bodies[moves[k].first]) s->bp->setAabb(p, b.mn, b.mx, nullptr);
          if (k == 1 && destroyAfter >= 0 && s->bodies[destroyAfter]) {
            s->bp->destroyProxy(s->bodies[destroyAfter], nullptr);
            s->bodies[destroyAfter] = nullptr;
          }
          if (k == 2 && makeOne) s->bodies.push_back(s->make(around(made, 0.5f), true));
        }
        s->bp->calculateOverlappingPairs(nullptr);
      }
      for (const auto& [i, c] : moves) at[i] = c;
      if (makeOne) at.push_back(made);
      ASSERT_EQ(plain.state(), ours.state()) << "step " << step;
    }
    const PairSearchStats& stats = pairSearchStats();
    EXPECT_EQ(stats.mismatches, stats0.mismatches);
    EXPECT_GT(stats.countOnly - stats0.countOnly, 40u) << "the pile's searches were not count-only";
    EXPECT_GT(stats.counted - stats0.counted, 40u) << "the clean-up never needed a noted count";
    EXPECT_GT(ours.bp->getOverlappingPairCache()->getNumOverlappingPairs(), 200) << "too few pairs to tell counts apart";
  }
  setPairSearchCrossCheck(false);
}
}  // namespace
