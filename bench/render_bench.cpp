// Window front end costs: a race frame's submission (simulation + scene walk + GL/ImGui calls,
// rendered offscreen with SDL_VIDEODRIVER=offscreen), the whole frame until its pixels are done
// (BM_WholeFrame, below), the scene walk alone, and the font atlas build. The race scene is
// content/scenes/race.json with its runners started, or the renderer's development scene (ten
// runners) while the content is missing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <filesystem>
#include <vector>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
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

std::unique_ptr<World> makeWorld(int stage = 10) {  // stage 10: every AI runner group on the course
  Log::setEcho(false);
  prefs().openInMemory();
  prefs().setInt("LevelNo", stage);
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

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

double cpuSeconds(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One whole race frame as the window runs it on this machine's software GL: the world frame,
// the scene walk, every GL and ImGui call, the swap, and the wait until the rasteriser has
// finished the frame's pixels (glFinish). Software GL does its vertex work and triangle setup on
// this thread and shades pixels on its own worker threads, so three figures per frame:
//   wall_ms     the frame's wall-clock time from the world frame to finished pixels
//   cpu_ms      CPU time of the whole process over the frame (the rasteriser's threads included)
//   thread_ms   CPU time of this thread alone
// Stage 20, 1280x720, seeded (the same runner models and race on every run, so two builds see
// the same 600 frames, from one second after the start press). SDL_VIDEODRIVER picks the
// display: offscreen by default; under xvfb-run pass SDL_VIDEODRIVER=x11.
// Arg: 1 as the game draws, 0 with the renderer's shortcuts off (level of detail, back faces).
// `city`, `outline`: with the city around the course and the player's outline (the game's setting).
void wholeFrames(benchmark::State& state, bool fullDetail, bool city, bool outline) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Random::seed(20);
  auto w = makeWorld(20);
  if (!city) presentation().setBackdrop({});
  if (!outline) presentation().setOutline("", Vec3(1), 0);
  GameWindow win;
  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  o.hidden = std::string(std::getenv("SDL_VIDEODRIVER")) == "offscreen";
  if (!win.open(o)) {
    state.SkipWithError(("no GL: " + win.error()).c_str());
    return;
  }
  win.setFullDetail(fullDetail);
  for (int i = 0; i < 5; ++i) win.render(*w, 1.f / 60), win.present(), win.finishGpu();
  std::vector<double> wall, cpu, thread;
  long faults = 0;
  const long layerUpdates0 = win.uiLayer().updates();
  double triangles = 0, calls = 0, simMs = 0, renderMs = 0, gatherMs = 0, camerasMs = 0, uiMs = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), m0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const long f0 = minorFaults();
    w->frame(1.f / 60);
    const double m1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    win.render(*w, 1.f / 60);
    const double m2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    win.present();
    win.finishGpu();
    faults += minorFaults() - f0;
    simMs += (m1 - m0) * 1e3;
    renderMs += (m2 - m1) * 1e3;
    gatherMs += win.times().gatherMs;
    camerasMs += win.times().sceneMs;
    uiMs += win.times().uiMs;
    const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(dt);
    wall.push_back(dt * 1e3);
    cpu.push_back((cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0) * 1e3);
    thread.push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0) * 1e3);
    triangles += double(win.lastTriangles());
    calls += double(win.lastDrawCalls());
  }
  auto report = [&](const char* name, std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    const std::string n(name);
    state.counters[n + "_min"] = v.front();
    state.counters[n + "_med"] = v[v.size() / 2];
    state.counters[n + "_max"] = v.back();
  };
  report("wall_ms", wall);
  report("cpu_ms", cpu);
  report("thread_ms", thread);
  const double n = double(state.iterations());
  // Means of this thread's CPU time in the world frame and in the draw calls (render); the
  // rest of thread_ms is the swap and the wait for the pixels. Render's parts in wall time.
  state.counters["sim_ms"] = simMs / n;
  state.counters["render_ms"] = renderMs / n;
  state.counters["gather_ms"] = gatherMs / n;
  state.counters["cameras_ms"] = camerasMs / n;
  state.counters["ui_ms"] = uiMs / n;
  state.counters["page_faults"] = double(faults) / n;  // this thread's, per frame
  state.counters["triangles"] = triangles / n;
  state.counters["draw_calls"] = calls / double(state.iterations());
  // Frames whose screen UI was drawn anew (the others laid the kept layer over the frame).
  state.counters["ui_redrawn"] = double(win.uiLayer().updates() - layerUpdates0) / n;
}
void BM_WholeFrame(benchmark::State& state) { wholeFrames(state, state.range(0) == 0, true, true); }
BENCHMARK(BM_WholeFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// What the city and the outline cost, side by side in one run (the renderer's shortcuts on): 0
// neither, 1 the city, 2 the outline, 3 both (as the game draws).
void BM_WholeFrameCity(benchmark::State& state) {
  wholeFrames(state, false, (state.range(0) & 1) != 0, (state.range(0) & 2) != 0);
}
BENCHMARK(BM_WholeFrameCity)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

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
