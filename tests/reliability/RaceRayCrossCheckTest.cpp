// The real race at twenty runners with every ray cast both ways: through the leaf lists of the
// broadphase's small sets and by the plain walk. The same object at the same distance, bit for
// bit, on every ray, including the runners that respawn on one spot and are hit together.
#include <gtest/gtest.h>

#include "RaceDriver.h"
#include "platform/physics/RayLeafStats.h"
#include "platform/physics/RayTableStats.h"
#include "platform/ui/Widgets.h"

namespace {
// The race scene with AI runners added up to `enemies`, in rows behind the start (the layout of
// bench/race_dumps.py).
std::string raceScene(int enemies) {
  return reliability::raceSceneWithEnemies(
      enemies,
      [](int i) {
        const int row = 1 + (i - 6) / 7, col = (i - 6) % 7;
        return nlohmann::json{-3.6 + 1.2 * col, 1, -8 - 1.6 * row};
      },
      "rooftop-race20-ray-test.json");
}

struct CrossCheck {
  CrossCheck() { engine::physics::setRayCrossCheck(true); }
  ~CrossCheck() { engine::physics::setRayCrossCheck(false); }
};

TEST(RaceRayCrossCheckTest, RaysOfATwentyRunnerRaceAgreeWithThePlainWalk) {
  const uint64_t ties0 = engine::physics::rayLeafStats().ties;
  for (int stage : {10, 20, 60}) {
    reliability::GameHarness game(3, "", raceScene(19));
    game.startRace(stage);
    CrossCheck on;
    const engine::physics::RayTableStats rays0 = engine::physics::rayTableStats();
    const engine::physics::RayLeafStats leaves0 = engine::physics::rayLeafStats();
    for (int i = 0; i < 60 * 15; ++i) game.frame();  // fifteen seconds: falls and respawns included
    const engine::physics::RayTableStats& rays = engine::physics::rayTableStats();
    const engine::physics::RayLeafStats& leaves = engine::physics::rayLeafStats();
    const uint64_t casts = rays.casts - rays0.casts;
    EXPECT_EQ(rays.checked - rays0.checked, casts) << "stage " << stage;
    EXPECT_EQ(rays.mismatches - rays0.mismatches, 0u) << "stage " << stage << ": " << casts << " rays compared";
    // Both sets of most rays must have come from the lists, or the comparison proves little.
    EXPECT_GT(leaves.settled - leaves0.settled, casts * 3 / 2) << "stage " << stage;
  }
  EXPECT_GT(engine::physics::rayLeafStats().ties, ties0) << "no runners were hit together";
}
}  // namespace
