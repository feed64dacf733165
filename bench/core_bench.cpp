// Engine core costs: loading a 2,000-object scene, and the per-frame overhead of the frame loop
// with 200 idle components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/gfx/Visuals.h"

namespace {
// 40 roots x 49 children, each with a Shape and a few fields: about the size of a race scene.
std::string bigScene() {
  nlohmann::json objects = nlohmann::json::array();
  for (int r = 0; r < 40; ++r) {
    nlohmann::json root = {{"name", "Root" + std::to_string(r)}, {"position", {r, 0, 0}}, {"children", nlohmann::json::array()}};
    for (int c = 0; c < 49; ++c)
      root["children"].push_back({{"name", "Part" + std::to_string(c)},
                                  {"position", {0, c, 0}},
                                  {"rotation", {0, 10 * c, 0}},
                                  {"components", {{{"type", "Shape"}, {"mesh", "box"}, {"size", {1, 2, 3}}, {"color", {0.2, 0.3, 0.4, 1}}}}}});
    objects.push_back(root);
  }
  return nlohmann::json({{"objects", objects}}).dump();
}

void BM_LoadScene2000(benchmark::State& state) {
  engine::Log::setEcho(false);
  const std::string text = bigScene();
  for (auto _ : state) {
    engine::World w;
    game::registerAllTypes();
    engine::SceneLoader(w).loadSceneJson(text, "bench.json");
    benchmark::DoNotOptimize(w.objectCount());
    state.PauseTiming();
    w.unloadScene();  // teardown is not part of the load
    state.ResumeTiming();
  }
  state.counters["objects"] = 2000;
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

// A reload of a scene file: parsed once, then built from the kept JSON each time.
void BM_ReloadScene2000FromFile(benchmark::State& state) {
  engine::Log::setEcho(false);
  const std::string path = "/tmp/rooftop_bench_scene.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    const std::string text = bigScene();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  engine::World w;
  game::registerAllTypes();
  w.setBuildScenes({path});
  w.loadSceneNow(0);
  for (auto _ : state) {
    w.unloadScene();
    w.loadSceneNow(0);
    benchmark::DoNotOptimize(w.objectCount());
  }
  state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_ReloadScene2000FromFile)->Unit(benchmark::kMillisecond);

struct Idle : engine::Component {
  static void reflect(engine::TypeBuilder<Idle>&) {}
};

void BM_FrameWith200IdleComponents(benchmark::State& state) {
  engine::World w;
  engine::registerType<Idle>("Idle");
  for (int i = 0; i < 200; ++i) w.createObject("o" + std::to_string(i)).add<Idle>();
  w.frame(1.f / 60);
  for (auto _ : state) w.frame(1.f / 60);
  state.counters["components"] = 200;
}
BENCHMARK(BM_FrameWith200IdleComponents)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
