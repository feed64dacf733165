/*
 * Runs the game in-process at a fixed frame step, either as a full race or with one course piece
 * in a scene written for it. A run resets process-wide state, builds the app, loads the scene and
 * then loops: the bot sets the keys, the app advances one frame, and the tracker samples the
 * runner. The tracker gathers falls from respawn events and the path from the samples, and hands
 * both over at the end. The loop stops at the finish or at the time limit.
 */
#include "BalanceRace.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "BalanceBot.h"
#include "GameApp.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"
#include "prefkeys/GameEvents.h"
#include "race/GameManager.h"

namespace game {
namespace {
namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60;
constexpr float kPlayAt = 0.5f;

// What lives for the whole process in the game: a fresh start for every race of a worker.
void freshProcess() {
  GameManager::PositionsLost = 0;
  GameManager::LostLevel = false;
  GameManager::patternNum.clear();
  GameManager::LastPattern = engine::ObjectRef();
  engine::Log::clear();
  engine::Log::setEcho(false);
  // Key state outlives a run, so a key still held from the last one would steer the next runner.
  holdSteer(0);
}

// Follows one runner frame by frame: its path, its falls (its "runnerRespawned" events) and what
// each fall cost.
class Tracker {
 public:
  // The subscription captures `this`, hence the unsubscribe in the destructor and the deleted
  // copies. A tracker must be destroyed before its world, which declaring it after the app
  // ensures.
  Tracker(engine::World& w, std::string runner) : world_(w), runner_(std::move(runner)) {
    sub_ = w.events().subscribe(
        [this](const engine::GameEvent& e) {
          if (e.stringField("runner") != runner_) return;
          const engine::Vec3 to(float(e.floatField("x")), float(e.floatField("y")), float(e.floatField("z")));
          // The fall starts from the farthest point so far, not from where the runner dropped. Its
          // cost stays -1 until a sample reaches that z again.
          falls_.push_back({farthest_, to, -1});
          // Keeps an index rather than a pointer, since `falls_` may reallocate as it grows.
          open_.push_back({falls_.size() - 1, farthestT_});
        },
        events::RunnerRespawned);
  }
  ~Tracker() { world_.events().unsubscribe(sub_); }
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  // Call once per frame, after the frame has run. A runner whose farthest point was z 40 at 12.0
  // s, and who is back at z 40 at 15.5 s, gets a cost of 3.5. Falling twice before getting back
  // leaves two falls open, and both close on the same sample.
  void sample(const engine::Vec3& p, float t) {
    for (size_t i = 0; i < open_.size();) {
      Fall& f = falls_[open_[i].first];
      if (p.z >= f.from.z) {
        f.cost = t - open_[i].second;
        open_.erase(open_.begin() + i);
      } else {
        ++i;
      }
    }
    // Only a strictly greater z counts, so the time kept is when that point was first reached, and
    // waiting there adds to the cost of a later fall.
    if (!has_ || p.z > farthest_.z) {
      farthest_ = p;
      farthestT_ = t;
    }
    if (t >= nextLine_) {
      line_.push_back(p);
      nextLine_ = t + 0.1f;
    }
    has_ = true;
  }
  void finish(RunResult& r) {
    r.falls = falls_;
    r.line = line_;
  }

 private:
  engine::World& world_;
  std::string runner_;
  int sub_ = 0;
  bool has_ = false;
  engine::Vec3 farthest_{0};
  float farthestT_ = 0, nextLine_ = 0;
  std::vector<Fall> falls_;
  std::vector<std::pair<size_t, float>> open_;
  std::vector<engine::Vec3> line_;
};

// False when the object or its button is missing or the click is not taken, so a caller can try
// again on a later frame.
bool press(engine::World& w, const std::string& path) {
  engine::SceneObject* o = w.findPath(path);
  auto* b = o ? o->get<engine::Button>() : nullptr;
  return b && b->click();
}

bool active(engine::World& w, const std::string& path) {
  engine::SceneObject* o = w.findPath(path);
  return o && o->activeInHierarchy();
}

std::unique_ptr<GameApp> makeApp(const std::string& contentDir, uint64_t seed, const std::string& sceneFile) {
  freshProcess();
  GameOptions opt;
  opt.contentDir = contentDir;
  opt.memoryPrefs = true;
  opt.seed = seed;
  opt.sceneFile = sceneFile;
  return std::make_unique<GameApp>(opt);
}

// A scene with the piece at the origin, one runner on its first roof and, for the player's
// runner, the two sideways controls bound to its mover as in the race scene.
std::string writePieceScene(const std::string& contentDir, const std::string& pattern, const std::string& runner) {
  using nlohmann::json;
  const fs::path t = fs::path(contentDir) / "templates";
  json objects = json::array({{{"instance", pattern}, {"position", {0, 0, 0}}},
                              {{"instance", runner}, {"name", "Runner"}, {"position", {0, 1, 6}}}});
  if (runner == "PlayerRunner")
    for (const char* side : {"left", "right"}) {
      const std::string name = std::string(side) == "left" ? "LeftButton" : "RightButton";
      // Each control calls "leftmove" or "rightmove" on the object named "Runner", so that name
      // must match the one given to the runner above.
      objects.push_back({{"name", name},
                         {"components",
                          {{{"type", "Button"},
                            {"onClick", {{{"target", "Runner"}, {"component", "yidong"},
                                          {"method", std::string(side) + "move"}}}}}}}});
    }
  const json scene = {{"include", {(t / "characters.json").string(), (t / "runners.json").string(),
                                   (t / "courses.json").string()}},
                      {"objects", objects}};
  // The process id keeps parallel workers apart, and the counter keeps the runs within one process
  // apart.
  static int counter = 0;
  const fs::path path = fs::temp_directory_path() / ("rooftop_validate_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(counter++) + ".json");
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path) << scene.dump();
  return path.string();
}
}  // namespace

const char* driverName(Driver d) { return d == Driver::Bot ? "bot" : "idle"; }

// The limit counts from the moment play is first tried at 0.5 s: a limit of 150 runs the loop to
// 150.5 and reports at most about 150 seconds. If the scene does not load, the result keeps its
// defaults, with place 0 and not finished.
RunResult runRace(const std::string& contentDir, int stage, Driver d, uint64_t seed, float limit) {
  auto app = makeApp(contentDir, seed, "");
  // The stage is passed as a preference, so it has to be set before the scene is loaded.
  engine::prefs().setInt("LevelNo", stage);
  RunResult r;
  if (!app->loadScene(0)) return r;
  engine::World& w = app->world();
  std::unique_ptr<SteeringBot> bot;
  Tracker track(w, "Player");
  float t = 0;
  bool started = false;
  while (t < limit + kPlayAt) {
    engine::SceneObject* player = w.find("Player");
    if (!started && t >= kPlayAt) {
      // Tried again on each frame until the click is taken. The bot is created only then, and it
      // reads the course once at that point.
      started = press(w, "Canvas/GamePanel/PlayButton");
      if (started && d == Driver::Bot) bot = std::make_unique<SteeringBot>(CourseView::read(w));
    }
    // Steering comes before the frame so that the keys act in the same frame the decision was made
    // for.
    if (bot && player) holdSteer(bot->decide(player->position(), kFrame));
    app->frame(kFrame);
    t += kFrame;
    if (player && started) track.sample(player->position(), t);
    if (active(w, "Canvas/EndPanel")) {
      r.finished = true;
      break;
    }
  }
  holdSteer(0);
  r.seconds = t - kPlayAt;
  // Read after the loop, so a race that ran out of time reports the place held at that moment.
  if (auto* gm = w.findFirst<GameManager>()) r.place = gm->Playerindex;
  track.finish(r);
  return r;
}

RunResult runPiece(const std::string& contentDir, const std::string& pattern, const std::string& runnerTemplate,
                   Driver d, uint64_t seed, float endZ, float limit) {
  const std::string scene = writePieceScene(contentDir, pattern, runnerTemplate);
  auto app = makeApp(contentDir, seed, scene);
  RunResult r;
  const bool loaded = app->loadScene(0);
  std::error_code ec;
  // The scene file is needed only for loading and is removed whether or not that worked. The error
  // code overload keeps a failed removal from throwing.
  fs::remove(scene, ec);
  if (!loaded) return r;
  engine::World& w = app->world();
  std::unique_ptr<SteeringBot> bot;
  // A piece has no play button to press, so the bot reads the course straight after loading and
  // the clock starts at 0.
  if (d == Driver::Bot) bot = std::make_unique<SteeringBot>(CourseView::read(w));
  Tracker track(w, "Runner");
  float t = 0;
  while (t < limit) {
    engine::SceneObject* runner = w.find("Runner");
    if (!runner) break;
    if (bot) holdSteer(bot->decide(runner->position(), kFrame));
    app->frame(kFrame);
    t += kFrame;
    track.sample(runner->position(), t);
    // Counts as finished half a unit early: with endZ at 100, reaching 99.5 is enough.
    if (runner->position().z >= endZ - 0.5f) {
      r.finished = true;
      break;
    }
  }
  holdSteer(0);
  r.seconds = t;
  track.finish(r);
  return r;
}
}  // namespace game

namespace game {
// The caller owns the app and advances its frames; none has run yet. Opening a piece resets the
// process-wide race state and the log, so it also affects another app still in use in this
// process.
std::unique_ptr<GameApp> openPiece(const std::string& contentDir, const std::string& pattern,
                                   const std::string& runnerTemplate, uint64_t seed) {
  const std::string scene = writePieceScene(contentDir, pattern, runnerTemplate);
  auto app = makeApp(contentDir, seed, scene);
  const bool loaded = app->loadScene(0);
  std::error_code ec;
  fs::remove(scene, ec);
  return loaded ? std::move(app) : nullptr;
}

CourseView pieceView(const std::string& contentDir, const std::string& pattern) {
  const std::string scene = writePieceScene(contentDir, pattern, "AIRunner");
  auto app = makeApp(contentDir, 1, scene);
  const bool loaded = app->loadScene(0);
  std::error_code ec;
  fs::remove(scene, ec);
  if (!loaded) return {};
  app->frame(0);
  CourseView v = CourseView::read(app->world());
  // Boxes named "Runner" are dropped so that the runner placed in the scene is not taken for part
  // of the course. The view holds copies and stays valid after the app is destroyed on return.
  v.boxes.erase(std::remove_if(v.boxes.begin(), v.boxes.end(), [](const CourseBox& b) { return b.name == "Runner"; }),
                v.boxes.end());
  return v;
}
}  // namespace game
