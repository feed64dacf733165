#pragma once
// The game's real content in a test world: build scene 0 (content/scenes/race.json) or a small
// scene that places one course piece and one runner from the content's own templates. Frames
// run at 60 per second as in `rooftop sim`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"
#include "race/GameManager.h"
#include "support/TestWorld.h"

namespace contenttest {
using engine::Vec3;
using json = nlohmann::json;
namespace fs = std::filesystem;

// Functions, not globals: the test lists are built during static initialisation.
inline fs::path contentDir() { return ROOFTOP_CONTENT_DIR; }
inline fs::path raceScene() { return contentDir() / "scenes" / "race.json"; }
constexpr float kFrame = 1.f / 60;

inline json readJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

/// The course pieces the race scene uses, in `Patterns` order.
inline std::vector<std::string> scenePatterns() {
  std::vector<std::string> out;
  const json scene = readJson(raceScene());
  for (const json& o : scene["objects"])
    if (o.value("name", "") == "GameManager")
      for (const json& c : o["components"])
        if (c["type"] == "GameManager")
          for (const json& p : c["Patterns"]) out.push_back(p.get<std::string>());
  return out;
}

/// The local position of a piece's direct child "END".
inline Vec3 patternEnd(const std::string& pattern) {
  const json t = readJson(contentDir() / "templates" / "courses.json")["templates"][pattern];
  for (const json& c : t["children"])
    if (c["name"] == "END") return Vec3(c["position"][0], c["position"][1], c["position"][2]);
  ADD_FAILURE() << pattern << " has no END";
  return Vec3(0);
}

/// Clears what lives for the whole process (a fresh run of the game).
inline void freshProcess() {
  game::GameManager::PositionsLost = 0;
  game::GameManager::LostLevel = false;
  game::GameManager::patternNum.clear();
  game::GameManager::LastPattern = engine::ObjectRef();
}

class ContentWorld {
 public:
  explicit ContentWorld(uint64_t seed) : tw_(0.02f, seed) { freshProcess(); }
  engine::World& world() { return tw_.world(); }

  /// Loads `file` as build scene 0; the setups run at the first frame.
  void load(const fs::path& file) {
    world().setBuildScenes({file.string()});
    world().loadSceneNow(0);
  }
  void frame() { world().frame(kFrame); }
  engine::SceneObject* find(const std::string& path) { return world().findPath(path); }
  bool active(const std::string& path) {
    engine::SceneObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  bool press(const std::string& path) {
    engine::SceneObject* o = find(path);
    auto* b = o ? o->get<engine::Button>() : nullptr;
    return b && b->click();
  }

 private:
  testsupport::TestWorld tw_;
};

/// A scene file with one course piece at the origin and one runner on its first roof.
class PieceScene {
 public:
  PieceScene(const std::string& pattern, const std::string& runnerTemplate) {
    json scene = {
        {"include", {(contentDir() / "templates" / "characters.json").string(), (contentDir() / "templates" / "runners.json").string(),
                     (contentDir() / "templates" / "courses.json").string()}},
        {"objects",
         {{{"instance", pattern}, {"position", {0, 0, 0}}},
          {{"instance", runnerTemplate}, {"name", "Runner"}, {"position", {0, 1, 6}}}}}};
    path_ = fs::temp_directory_path() / ("rooftop_piece_" + pattern + "_" + runnerTemplate + "_" +
                                         std::to_string(::getpid()) + ".json");
    std::ofstream(path_) << scene.dump();
  }
  ~PieceScene() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};
}  // namespace contenttest
