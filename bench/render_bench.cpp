// Window front end costs on one core: a race frame (simulation + scene walk + GL/ImGui
// submission, rendered offscreen with SDL_VIDEODRIVER=offscreen), the scene walk alone, and the
// font atlas build. The race scene is content/scenes/race.json at stage 10 with its runners started, or the
// renderer's development scene (ten runners) while the content is missing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GameWindow.h"
#include "platform/render/SceneGather.h"
#include "platform/ui/Widgets.h"

namespace {
using namespace engine;

std::string sceneFile() {
  const std::string race = std::string(ROOFTOP_CONTENT_DIR) + "/scenes/race.json";
  if (std::filesystem::exists(race)) return race;
  return std::string(ROOFTOP_CONTENT_DIR) + "/../tests/render/scenes/dev_race.json";
}

std::unique_ptr<World> makeWorld() {
  Log::setEcho(false);
  prefs().openInMemory();
  prefs().setInt("LevelNo", 10);  // a stage with every AI runner group on the course
  auto w = std::make_unique<World>();
  game::registerAllTypes();
  game::registerPresentation();
  w->addSystem(std::make_unique<PhysicsWorld>());
  w->setBuildScenes({sceneFile()});
  w->loadSceneNow(0);
  w->frame(1.f / 60);
  // Start the race the way the player does.
  if (SceneObject* play = w->find("PlayButton"))
    if (auto* b = play->get<Button>()) b->click();
  for (int i = 0; i < 60; ++i) w->frame(1.f / 60);
  return w;
}

void BM_RaceFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto w = makeWorld();
  GameWindow win;
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  if (!win.open(o)) {
    state.SkipWithError(("no GL: " + win.error()).c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) win.render(*w, 1.f / 60), win.present();
  double gather = 0, submit = 0, scene = 0, ui = 0;
  for (auto _ : state) {
    w->frame(1.f / 60);
    win.render(*w, 1.f / 60);
    gather += win.times().gatherMs;
    submit += win.times().submitMs;
    scene += win.times().sceneMs;
    ui += win.times().uiMs;
    state.PauseTiming();
    // Mesa's software rasteriser stands in for a GPU here: its work is finished outside the timing,
    // so the figure is the game's own CPU cost (simulation, scene walk, GL and ImGui submission).
    win.present();
    win.finishGpu();
    state.ResumeTiming();
  }
  state.counters["gather_ms"] = gather / state.iterations();
  state.counters["submit_ms"] = submit / state.iterations();
  state.counters["cameras_ms"] = scene / state.iterations();
  state.counters["ui_ms"] = ui / state.iterations();
  state.counters["instances"] = double(win.lastInstanceCount());
  state.counters["drawn"] = double(win.lastDrawnInstances());
  state.counters["draw_calls"] = double(win.lastDrawCalls());
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SceneWalk(benchmark::State& state) {
  auto w = makeWorld();
  SceneGather g;
  DrawList l;
  for (auto _ : state) {
    g.gather(*w, 1.f / 60, l);
    benchmark::DoNotOptimize(l.instanceCount());
  }
  state.counters["instances"] = double(l.instanceCount());
}
BENCHMARK(BM_SceneWalk)->Unit(benchmark::kMicrosecond);

void BM_FontAtlasBuild(benchmark::State& state) {
  auto w = makeWorld();
  FontAtlas f;
  f.wantScene(*w);
  long pixels = 0;
  for (auto _ : state) benchmark::DoNotOptimize(pixels = f.buildStandalone(FontAtlas::defaultFontPath(), 48));
  if (pixels == 0) state.SkipWithError("the font could not be built");
  state.counters["glyphs"] = double(f.glyphCount());
  state.counters["atlas_px"] = double(pixels);
}
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
