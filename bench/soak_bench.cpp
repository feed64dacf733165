// Soak: hundreds of consecutive races of the real scene headless, in one process, each with its
// scene reload: win, lose, loot, shop and restart with seeded random choices (the driver presses
// only the scene's buttons). Prints the memory figures and fails (exit 1) when a race gets stuck
// or the resident memory after the first 50 races grows by more than 2 MB.
//
//   bench_soak_bench                         500 races
//   ROOFTOP_SOAK_RACES=120 bench_soak_bench  a shorter run (CI)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/reliability/RaceDriver.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace {
bool g_failed = false;

int racesWanted() {
  const char* v = std::getenv("ROOFTOP_SOAK_RACES");
  return v ? std::max(1, std::atoi(v)) : 500;
}

void BM_Soak(benchmark::State& state) {
  const int races = racesWanted();
  const int warm = std::min(50, races / 2);
  const double limitMb = 2.0;
  for (auto _ : state) {
    reliability::GameHarness game(11);
    engine::World& w = game.world();
    w.loadSceneNow(0);
    reliability::RaceDriver driver(w, 11);
    std::mt19937 stageRng(5);
    int wins = 0, losses = 0, loots = 0, shops = 0, stuck = 0, restarts = 0;
    size_t afterWarm = 0, peakAfterWarm = 0;
    double gameSeconds = 0;
    for (int i = 0; i < races; ++i) {
      if (engine::prefs().getInt("LevelNo", 1) >= 101) {
        // Every stage is done and the play button is gone: start again somewhere, as a new player would.
        engine::prefs().setInt("LevelNo", 1 + int(stageRng() % 100));
        w.loadScene(0);
        w.frame(reliability::GameHarness::kDt);
        ++restarts;
      }
      const reliability::RaceRecord r = driver.runOne();
      if (!r.stuck.empty()) {
        ++stuck;
        std::fprintf(stderr, "soak: race %d stuck: %s (stage %d)\n", i, r.stuck.c_str(),
                     engine::prefs().getInt("LevelNo", 1));
        w.loadScene(0);
        w.frame(reliability::GameHarness::kDt);
      }
      (r.won ? wins : losses) += r.ended;
      loots += r.looted;
      shops += r.shopped;
      gameSeconds += r.gameSeconds;
      const size_t rss = reliability::residentBytes();
      if (i + 1 == warm) afterWarm = rss;
      if (i + 1 > warm) peakAfterWarm = std::max(peakAfterWarm, rss);
    }
    const double growthMb = peakAfterWarm > afterWarm ? double(peakAfterWarm - afterWarm) / (1 << 20) : 0.0;
    state.counters["races"] = races;
    state.counters["wins"] = wins;
    state.counters["losses"] = losses;
    state.counters["loot_panels"] = loots;
    state.counters["shop_visits"] = shops;
    state.counters["stuck"] = stuck;
    state.counters["race_game_s"] = gameSeconds;
    state.counters["rss_after_warm_MB"] = double(afterWarm) / (1 << 20);
    state.counters["rss_growth_MB"] = growthMb;
    state.counters["peak_rss_MB"] = double(reliability::peakResidentBytes()) / (1 << 20);
    std::printf("soak: %d races (%d wins, %d losses, %d loot panels, %d shop visits, %d stuck, %d restarts from stage 101),\n"
                "      %.0f s of racing; RSS after %d races %.2f MB, peak after %.2f MB, growth %.3f MB (limit %.1f)\n",
                races, wins, losses, loots, shops, stuck, restarts, gameSeconds, warm, double(afterWarm) / (1 << 20),
                double(peakAfterWarm) / (1 << 20), growthMb, limitMb);
    if (stuck > 0 || growthMb > limitMb) {
      g_failed = true;
      state.SkipWithError("soak failed: a stuck race or memory growth past the limit");
    }
  }
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_failed ? 1 : 0;
}
