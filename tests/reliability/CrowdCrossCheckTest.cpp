// A packed crowd racing the real race scene, with the crowd's shortcuts checked against the plain
// way on every use: each ray the runners cast is also cast by the broadphase walk (the same object
// at the same distance, bit for bit), and each broadphase pair search of a moved body is also run
// by Bullet's own search (the same pairs offered to the cache, in the same order, counted alike).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RaceDriver.h"
#include "platform/physics/PairSearchStats.h"
#include "platform/physics/RayTableStats.h"
#include "platform/ui/Widgets.h"

namespace {

// The race scene with AI runners added in rows of twenty, 0.6 apart (their capsules overlap:
// runners pass through each other), as the crowd benchmark lays them out.
std::string crowdScene(int enemies) {
  return reliability::raceSceneWithEnemies(
      enemies, [](int i) { return nlohmann::json{-5.7 + 0.6 * (i % 20), 1, -14 - 1.2 * (i / 20)}; },
      "rooftop-crowd-ray-test.json");
}

struct CrossCheck {
  CrossCheck() {
    engine::physics::setRayCrossCheck(true);
    engine::physics::setPairSearchCrossCheck(true);
  }
  ~CrossCheck() {
    engine::physics::setRayCrossCheck(false);
    engine::physics::setPairSearchCrossCheck(false);
  }
};

TEST(CrowdCrossCheckTest, RaysAndPairSearchesAgreeWithThePlainWayThroughAPackedRace) {
  reliability::GameHarness game(5, "", crowdScene(150));
  game.startRace(10);
  CrossCheck on;
  const engine::physics::RayTableStats rays0 = engine::physics::rayTableStats();
  const engine::physics::PairSearchStats pairs0 = engine::physics::pairSearchStats();
  for (int i = 0; i < 60 * 8; ++i) game.frame();  // eight seconds: the pack piles up and spreads
  const engine::physics::RayTableStats& rays = engine::physics::rayTableStats();
  const engine::physics::PairSearchStats& pairs = engine::physics::pairSearchStats();
  const uint64_t casts = rays.casts - rays0.casts, checked = rays.checked - rays0.checked;
  EXPECT_EQ(rays.mismatches - rays0.mismatches, 0u) << checked << " rays compared";
  // The table and the cache must actually have taken the rays, or the comparison proves nothing.
  EXPECT_GT(rays.fromTable + rays.fromCache - rays0.fromTable - rays0.fromCache, casts / 2) << casts << " rays cast";
  EXPECT_EQ(checked, casts);
  EXPECT_GT(rays.patches, rays0.patches) << "no respawn was patched into the table";
  EXPECT_EQ(pairs.mismatches - pairs0.mismatches, 0u) << pairs.checked - pairs0.checked << " searches compared";
  EXPECT_GT(pairs.checked - pairs0.checked, 150u * 100) << "the runners' leaves hardly moved";
  EXPECT_GT(pairs.countOnly - pairs0.countOnly, (pairs.checked - pairs0.checked) / 2) << "runners could pair";
}
}  // namespace
