// Whole race cycles of the real scene, driven only through its buttons with seeded choices:
// every race ends on a panel, its control reloads the scene, and the saved progress moves the
// way a player's wins and losses say. (The 500-race soak with its memory figures is
// bench/soak_bench.cpp; this is its short, checking cousin, also run under the sanitizers.)
#include <gtest/gtest.h>

#include "RaceDriver.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace {
using engine::prefs;

TEST(RaceCycle, SeededRacesEndOnAPanelReloadAndKeepProgressConsistent) {
  reliability::GameHarness game(7);
  engine::World& w = game.world();
  // Mid-game, where the AI runners are strong enough to beat a careless player now and then.
  prefs().setInt("LevelNo", 25);
  w.loadSceneNow(0);
  reliability::RaceDriver driver(w, 7);
  int wins = 0, losses = 0, loots = 0, shops = 0;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("race " + std::to_string(i));
    const int level = prefs().getInt("LevelNo", 1);
    const int coins = prefs().getInt("Coins", 0);
    const int keys = prefs().getInt("Keys", 0);
    const reliability::RaceRecord r = driver.runOne();
    ASSERT_EQ(r.stuck, "") << "last log lines: " << engine::Log::tail().back();
    ASSERT_TRUE(r.ended);
    (r.won ? wins : losses)++;
    loots += r.looted;
    shops += r.shopped;
    EXPECT_EQ(prefs().getInt("LevelNo", 1), level + (r.won ? 1 : 0));
    EXPECT_GE(prefs().getInt("Coins", 0), coins);
    const int k = prefs().getInt("Keys", 0);
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 2);
    if (!r.won) {
      EXPECT_EQ(k, keys);
    } else if (!r.looted) {
      EXPECT_EQ(k, (keys + 1) % 3);
    }
    // The reload happened: a fresh race scene waits for its start.
    EXPECT_FALSE(w.findPath("Canvas/EndPanel")->activeInHierarchy());
  }
  std::printf("RaceCycle: %d wins, %d losses, %d loot panels, %d shop visits\n", wins, losses, loots, shops);
  EXPECT_GT(wins, 0);
}
}  // namespace
