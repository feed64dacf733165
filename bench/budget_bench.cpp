// The performance budgets of the game, measured on the real content (figures: docs/performance.md).
//  - BM_RaceSpeed20: a 20-runner race (the player and 19 AI runners) simulated headless at 60
//    frames per second; counter race_s_per_wall_s (goal: at least 150).
//  - BM_Crowd: N runners racing at stage 10, microseconds per runner per frame (goal at 1,000:
//    at most 8).
//  - BM_SceneReload: reload of the race scene as a panel's control asks for it, until the new
//    scene's first frame has run (course built, runners dressed): two frames; time per reload
//    (goal: at most 10 ms), on stages 1, 10 and 60.
//  - BM_PeakRssHeadless / BM_PeakRssWindow: peak resident memory of `rooftop sim` and of
//    `rooftop play` (SDL_VIDEODRIVER=offscreen) over a race, as child processes (goals: 64 MB and
//    200 MB). The rooftop executable is found beside this build's bench folder, or ROOFTOP_BIN.
//    ROOFTOP_BENCH_USE_DISPLAY=1 runs the window on $DISPLAY (e.g. under xvfb-run) instead.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tests/reliability/RaceDriver.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"
#include "racers/Enemy.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

// The race scene with AI runners added behind the six of the content until `enemies` race
// (rows of seven, then, past 19, rows of twenty closer together).
std::string crowdScene(int enemies) {
  static struct Written {
    std::map<int, std::string> paths;
    ~Written() {
      for (auto& [n, p] : paths) fs::remove(p);
    }
  } written;
  std::string& path = written.paths[enemies];
  if (!path.empty()) return path;
  std::ifstream in(std::string(ROOFTOP_CONTENT_DIR) + "/scenes/race.json");
  json s = json::parse(in);
  for (auto& o : s["objects"]) {
    if (o.value("name", "") != "Enemies") continue;
    auto& kids = o["children"];
    const json proto = kids[0];
    for (int i = int(kids.size()); i < enemies; ++i) {
      json e = proto;
      e["name"] = "Enemy" + std::to_string(i + 1);
      if (i < 19) {
        const int row = 1 + (i - 6) / 7, col = (i - 6) % 7;
        e["position"] = {-3.6 + 1.2 * col, 1, -8 - 1.6 * row};
      } else {
        const int row = (i - 19) / 20, col = (i - 19) % 20;
        e["position"] = {-5.7 + 0.6 * col, 1, -14 - 1.2 * row};
      }
      kids.push_back(e);
    }
  }
  // Includes are relative to the scene file: make them absolute, then write it to the temp folder.
  if (s.contains("include"))
    for (auto& inc : s["include"]) inc = (fs::path(ROOFTOP_CONTENT_DIR) / "scenes" / inc.get<std::string>()).string();
  // One file per process: benches of other builds running at the same time write their own.
  path = (fs::temp_directory_path() / ("rooftop-budget-" + std::to_string(getpid()) + "-" +
                                       std::to_string(enemies + 1) + "-runners.json"))
             .string();
  std::ofstream(path) << s.dump();
  return path;
}

void BM_RaceSpeed20(benchmark::State& state) {
  const std::string scene = crowdScene(19);
  reliability::GameHarness game(3, "", scene);
  engine::World& w = game.world();
  engine::prefs().setInt("LevelNo", 10);
  double simulated = 0, wall = 0;
  size_t runners = 0;
  w.loadSceneNow(0);
  for (auto _ : state) {
    w.loadScene(0);  // as the panels' controls do: the reload takes effect at the frame's end
    for (int i = 0; i < 3; ++i) game.frame();
    runners = w.findAll<game::Enemy>().size() + 1;
    engine::SceneObject* play = w.findPath("Canvas/GamePanel/PlayButton");
    play->get<engine::Button>()->click();
    engine::SceneObject* end = w.findPath("Canvas/EndPanel");
    const double t0 = w.clock().time();
    const auto c0 = std::chrono::steady_clock::now();
    // Until the end panel, at most two minutes of racing.
    while (!end->activeInHierarchy() && w.clock().time() - t0 < 120) game.frame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    simulated += w.clock().time() - t0;
    engine::prefs().setInt("LevelNo", 10);
  }
  state.counters["runners"] = double(runners);
  state.counters["race_s"] = simulated / double(state.iterations());
  state.counters["race_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_RaceSpeed20)->Unit(benchmark::kMillisecond)->Iterations(5);

// Crowds: N runners (the player and N - 1 AI runners) from the start press through 10 s of
// racing at stage 10; counter us_per_runner_frame (goal at 1,000 runners: at most 8).
void BM_Crowd(benchmark::State& state) {
  const int runners = int(state.range(0));
  reliability::GameHarness game(3, "", crowdScene(runners - 1));
  engine::World& w = game.world();
  game.startRace(10);
  std::vector<double> us;
  const double t0 = w.clock().time();
  for (auto _ : state) {
    const auto c0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) game.frame();  // one second of racing
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - c0).count() / 60 /
                 double(runners));
  }
  std::sort(us.begin(), us.end());
  state.counters["runners"] = double(w.findAll<game::Enemy>().size() + 1);
  state.counters["race_s"] = w.clock().time() - t0;  // 10 unless the stage ended early
  state.counters["us_per_runner_frame_min"] = us.front();
  state.counters["us_per_runner_frame_med"] = us[us.size() / 2];
  state.counters["us_per_runner_frame_max"] = us.back();
}
BENCHMARK(BM_Crowd)->Arg(20)->Arg(200)->Arg(500)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SceneReload(benchmark::State& state) {
  reliability::GameHarness game(4);
  engine::World& w = game.world();
  engine::prefs().setInt("LevelNo", static_cast<int>(state.range(0)));
  w.loadSceneNow(0);
  game.frame();
  for (auto _ : state) {
    w.loadScene(0);
    game.frame();  // the old scene goes and the new one is built at the end of this frame
    game.frame();  // setups: the course is built, the runners dressed
  }
  state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_SceneReload)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

std::string rooftopBin() {
  if (const char* b = std::getenv("ROOFTOP_BIN")) return b;
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "rooftop").string();
}

// Runs the child to its end; its peak resident memory in MB (0 on failure).
double childPeakMb(std::vector<std::string> args, bool offscreen) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  if (offscreen && !std::getenv("ROOFTOP_BENCH_USE_DISPLAY")) envs.emplace_back("SDL_VIDEODRIVER=offscreen");
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return 0;
  posix_spawn_file_actions_destroy(&fa);
  int st = 0;
  struct rusage ru {};
  if (wait4(pid, &st, 0, &ru) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return 0;
  return double(ru.ru_maxrss) / 1024.0;  // kB
}

std::string raceScript() {
  const std::string path = (fs::temp_directory_path() / "rooftop-budget-race.json").string();
  std::ofstream(path) << R"({"actions": [{"at": 0.5, "press": "Canvas/GamePanel/PlayButton"},
    {"at": 0, "afterEvent": "stageEnded", "dump": "end"}]})";
  return path;
}

void BM_PeakRssHeadless(benchmark::State& state) {
  double mb = 0;
  for (auto _ : state)
    mb = childPeakMb({rooftopBin(), "sim", "--memory-prefs", "--quiet", "--seconds", "90", "--script", raceScript()}, false);
  if (mb == 0) state.SkipWithError("rooftop sim did not run");
  state.counters["peak_rss_MB"] = mb;
}
BENCHMARK(BM_PeakRssHeadless)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PeakRssWindow(benchmark::State& state) {
  double mb = 0;
  for (auto _ : state)
    mb = childPeakMb({rooftopBin(), "play", "--memory-prefs", "--frames", "1800", "--fixed-fps", "60", "--press",
                      "30:Canvas/GamePanel/PlayButton"},
                     true);
  if (mb == 0) state.SkipWithError("rooftop play did not run (no window front end in this build?)");
  state.counters["peak_rss_MB"] = mb;
}
BENCHMARK(BM_PeakRssWindow)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
