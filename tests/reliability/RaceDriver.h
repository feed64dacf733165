#pragma once
// Plays whole races of the real game scene headless, the way a player's fingers would: only by
// pressing the scene's buttons (and holding the sideways controls), with every choice drawn from
// a seeded generator: open the shop and pick an unlocked character or trail or not, steer or
// leave the runner alone, take the loot (with a rewarded showing that is watched or closed) or
// go on. Each race ends with the scene reload that the panel's control asks for.
// Header-only: the reliability tests and the soak and budget benchmarks share it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/host/AdBridge.h"
#include "platform/host/HostBridge.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/host/StandInHost.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"

namespace reliability {

/// Resident set size of this process in bytes (Linux).
inline size_t residentBytes() {
  std::ifstream in("/proc/self/statm");
  size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * size_t(4096);
}

/// Peak resident set size of this process in bytes (Linux, VmHWM).
inline size_t peakResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string k;
  while (in >> k) {
    if (k == "VmHWM:") {
      size_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
    std::getline(in, k);
  }
  return 0;
}

/// The race scene of content/ with AI runners added up to `enemies` (copies of the first, the
/// i-th placed at `place(i)`), written to the temporary folder as `fileName`; returns its path.
template <class Place>
std::string raceSceneWithEnemies(int enemies, Place place, const std::string& fileName) {
  std::ifstream in(std::string(ROOFTOP_CONTENT_DIR) + "/scenes/race.json");
  nlohmann::json s = nlohmann::json::parse(in);
  for (auto& o : s["objects"]) {
    if (o.value("name", "") != "Enemies") continue;
    auto& kids = o["children"];
    const nlohmann::json proto = kids[0];
    for (int i = int(kids.size()); i < enemies; ++i) {
      nlohmann::json e = proto;
      e["name"] = "Enemy" + std::to_string(i + 1);
      e["position"] = place(i);
      kids.push_back(e);
    }
  }
  namespace fs = std::filesystem;
  if (s.contains("include"))
    for (auto& inc : s["include"]) inc = (fs::path(ROOFTOP_CONTENT_DIR) / "scenes" / inc.get<std::string>()).string();
  const std::string path = (fs::temp_directory_path() / fileName).string();
  std::ofstream(path) << s.dump();
  return path;
}

/// The game set up as `rooftop sim` sets it up: every type, physics, the stand-in host and
/// advertising bridge, scene 0 from content/ (or `sceneFile`), prefs flushed at each frame end.
class GameHarness {
 public:
  /// `prefsPath` empty: an in-memory store.
  explicit GameHarness(uint64_t seed, const std::string& prefsPath = "", const std::string& sceneFile = "") {
    engine::Log::setEcho(false);
    engine::Random::seed(seed);
    if (prefsPath.empty())
      engine::prefs().openInMemory();
    else
      engine::prefs().open(prefsPath);
    engine::HostBridge::install(std::make_unique<engine::StandInHost>(engine::StandInHost::Mode::Simulator));
    engine::AdBridge::install(std::make_unique<engine::StandInAdBridge>());
    world_ = std::make_unique<engine::World>();
    game::registerAllTypes();
    game::registerPresentation();
    world_->addSystem(std::make_unique<engine::PhysicsWorld>());
    engine::installAdDelivery(*world_);
    world_->setBuildScenes({sceneFile.empty() ? std::string(ROOFTOP_CONTENT_DIR) + "/scenes/race.json" : sceneFile});
    world_->setEndOfFrameHook([] { engine::prefs().flush(); });
  }
  ~GameHarness() {
    world_.reset();
    engine::prefs().flush();
  }
  engine::World& world() { return *world_; }
  void frame() { world_->frame(kDt); }
  /// Loads scene 0 at `stage`, lets it settle three frames and presses the start button.
  void startRace(int stage) {
    engine::prefs().setInt("LevelNo", stage);
    world_->loadSceneNow(0);
    for (int i = 0; i < 3; ++i) frame();
    world_->findPath("Canvas/GamePanel/PlayButton")->get<engine::Button>()->click();
  }
  static constexpr float kDt = 1.0f / 60;

 private:
  std::unique_ptr<engine::World> world_;
};

/// What one race did.
struct RaceRecord {
  bool ended = false;    // the end panel showed
  bool won = false;
  bool shopped = false;
  bool looted = false;   // the loot panel opened
  int chestsOpened = 0;
  double gameSeconds = 0;  // race time, from the start press to the end panel
  long frames = 0;         // every frame of the cycle, panels included
  std::string stuck;       // where the driver found no way on ("" = none)
};

class RaceDriver {
 public:
  RaceDriver(engine::World& w, uint64_t seed) : w_(w), rng_(seed) {}
  /// Limit of one race in game seconds before it counts as stuck.
  double raceLimit = 400;

  /// From a freshly loaded scene to the next reload, with seeded choices.
  RaceRecord runOne() {
    RaceRecord r;
    startFrame_ = frames_;
    settle(3);
    if (chance(0.25)) r.shopped = shop();
    if (!press("Canvas/GamePanel/PlayButton")) {
      r.stuck = "no play button";
      return finish(r);
    }
    const bool steer = chance(0.5);
    const double t0 = w_.clock().time();
    double nextTurn = t0 + 1.0 + uniform(0, 2);
    int held = 0;  // frames left holding a side
    std::string side;
    while (!active("Canvas/EndPanel")) {
      if (w_.clock().time() - t0 > raceLimit) {
        r.stuck = "race did not end";
        return finish(r);
      }
      if (steer && held == 0 && w_.clock().time() >= nextTurn) {
        side = chance(0.5) ? "Canvas/GamePanel/LeftButton" : "Canvas/GamePanel/RightButton";
        held = int(uniform(3, 40));
        nextTurn = w_.clock().time() + uniform(0.5, 3);
      }
      if (held > 0) {
        press(side);
        --held;
      }
      step();
    }
    r.ended = true;
    r.gameSeconds = w_.clock().time() - t0;
    settle(5);
    r.won = active("Canvas/EndPanel/WinPanel");
    if (r.won) {
      std::vector<std::string> ways;
      for (const char* b : {"Canvas/EndPanel/WinPanel/InstantLoot", "Canvas/EndPanel/WinPanel/Loot"})
        if (clickable(b)) ways.push_back(b);
      // On the third win the chest opens and the loot panel is the only way on.
      const bool mustLoot = !clickable("Canvas/EndPanel/WinPanel/Continue");
      if (!ways.empty() && (mustLoot || chance(0.6))) {
        const std::string& way = ways[size_t(uniform(0, double(ways.size()) - 1e-9))];
        if (way.find("InstantLoot") != std::string::npos) {
          if (auto* ads = engine::StandInAdBridge::installed()) ads->setNextOutcome(chance(0.8));
        }
        press(way);
        settle(10);
        if (active("LootPanel/LootCanvas")) {
          r.looted = true;
          r.chestsOpened = openChests();
          if (press("LootPanel/LootCanvas/BackButton")) return finish(r);
        }
      }
      if (!press("Canvas/EndPanel/WinPanel/Continue")) r.stuck = "win panel without a way on";
    } else if (!press("Canvas/EndPanel/LosePanel/RestartButton")) {
      r.stuck = "lose panel without a way on";
    }
    return finish(r);
  }

  long frames() const { return frames_; }

 private:
  engine::World& w_;
  std::mt19937_64 rng_;
  long frames_ = 0;
  long startFrame_ = 0;

  RaceRecord finish(RaceRecord& r) {
    // The reload takes effect at the end of the frame that asked for it.
    step();
    r.frames = frames_ - startFrame_;
    return r;
  }
  void step() {
    w_.frame(GameHarness::kDt);
    ++frames_;
  }
  void settle(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  bool active(const std::string& path) const {
    engine::SceneObject* o = w_.findPath(path);
    return o && o->activeInHierarchy();
  }
  engine::Button* button(const std::string& path) const {
    engine::SceneObject* o = w_.findPath(path);
    return o && o->activeInHierarchy() ? o->get<engine::Button>() : nullptr;
  }
  bool clickable(const std::string& path) const {
    engine::Button* b = button(path);
    return b && b->interactable;
  }
  bool press(const std::string& path) {
    engine::Button* b = button(path);
    return b && b->click();
  }
  std::vector<std::string> clickableChildren(const std::string& parent) const {
    std::vector<std::string> out;
    engine::SceneObject* p = w_.findPath(parent);
    if (!p) return out;
    for (size_t i = 0; i < p->childCount(); ++i) {
      const std::string path = parent + "/" + p->child(i)->name();
      if (clickable(path)) out.push_back(path);
    }
    return out;
  }
  bool shop() {
    if (!press("Canvas/GamePanel/ShopButton")) return false;
    settle(2);
    for (const char* list : {"ShopPanel/ShopCanvas/OutfitsList", "ShopPanel/ShopCanvas/TrailsList"}) {
      press(std::string(list).find("Trails") != std::string::npos ? "ShopPanel/ShopCanvas/TrailTab"
                                                                  : "ShopPanel/ShopCanvas/OutfitTab");
      settle(1);
      auto choices = clickableChildren(list);
      if (!choices.empty()) press(choices[size_t(uniform(0, double(choices.size()) - 1e-9))]);
      settle(2);
    }
    press("ShopPanel/ShopCanvas/ShopCloseButton");
    settle(2);
    return true;
  }
  int openChests() {
    int opened = 0;
    for (int k = 0; k < 3; ++k) {
      auto chests = clickableChildren("LootPanel/LootCanvas/Chests");
      if (chests.empty()) break;
      if (press(chests[size_t(uniform(0, double(chests.size()) - 1e-9))])) ++opened;
      settle(int(uniform(30, 90)));  // the reveal runs in game time
    }
    return opened;
  }
};

}  // namespace reliability
