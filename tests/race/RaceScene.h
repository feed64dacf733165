#pragma once
// The small race scene of tests/race/race_scene.json, loaded as build scene 0 of a test world:
// five course pieces (Stage1Course, Stage2Course, PoolA..PoolC, END at z 40, 50, 20, 25, 30),
// the player at (0, 1, 0), AI runners Enemy1 and Enemy2 beside it, two chased runners with
// their "Blocks" markers, the camera rig and the race UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"
#include "race/GameManager.h"
#include "support/TestWorld.h"

namespace racetest {
using engine::Vec3;

inline const std::string kSceneFile = std::string(ROOFTOP_TEST_DIR) + "/race/race_scene.json";

class RaceScene {
 public:
  explicit RaceScene(uint64_t seed = 1) : tw_(0.02f, seed) {
    tw_.world().setBuildScenes({kSceneFile});
    tw_.world().clock().setTimeScale(1);
  }
  /// Clears the state that lives for the process (a fresh run of the game).
  static void freshProcess() {
    game::GameManager::PositionsLost = 0;
    game::GameManager::LostLevel = false;
    game::GameManager::patternNum.clear();
    game::GameManager::LastPattern = engine::ObjectRef();
  }

  engine::World& world() { return tw_.world(); }
  /// Builds the scene; setups run at the next frame.
  void load() { world().loadSceneNow(0); }
  /// Builds the scene and runs one zero-length frame: the race setup has run.
  void loadAndSetUp() {
    load();
    world().frame(0);
  }
  /// Frames of one fixed step until `seconds` of game time have passed.
  void run(float seconds) { tw_.runSeconds(seconds); }

  game::GameManager& gm() {
    auto* g = world().findFirst<game::GameManager>();
    EXPECT_NE(g, nullptr);
    return *g;
  }
  engine::SceneObject& obj(const std::string& path) {
    engine::SceneObject* o = world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::string text(const std::string& path) { return obj(path).get<engine::Text>()->text; }
  engine::Animator& animator(const std::string& path) { return *obj(path).get<engine::Animator>(); }
  void call(const std::string& method, const std::vector<engine::json>& args = {}) {
    engine::callMethod(gm(), method, args);
  }

  /// The course pieces in course order: the anchor's copy, then each copy under the previous
  /// one's "END".
  std::vector<engine::SceneObject*> pieces() {
    std::vector<engine::SceneObject*> out;
    engine::SceneObject* pat = obj("PatternPosition").child(0);
    while (pat) {
      out.push_back(pat);
      engine::SceneObject* end = pat->findChild("END");
      pat = end ? end->child(0) : nullptr;
    }
    return out;
  }
  std::vector<std::string> course() {
    std::vector<std::string> out;
    for (auto* p : pieces()) out.push_back(p->name());
    return out;
  }
  /// World position of the last piece's "END".
  Vec3 courseEnd() {
    auto p = pieces();
    return p.empty() ? Vec3(0) : p.back()->findChild("END")->position();
  }

 private:
  testsupport::TestWorld tw_;
};
}  // namespace racetest
