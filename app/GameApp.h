#pragma once
// Everything `rooftop play` and `rooftop sim` share: the world with every type registered,
// physics, the build scenes from content/, the preference store and the host stand-ins.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "presentation/SoundCues.h"

namespace game {

struct GameOptions {
  std::string contentDir;               // holds scenes/ and templates/
  std::string prefsPath;                // empty: the user's data directory
  bool memoryPrefs = false;             // never touch disk (tests)
  std::optional<uint64_t> seed;         // unseeded in play
  std::string sceneFile;                // overrides build scene 0 (test scenes)
};

class GameApp {
 public:
  explicit GameApp(const GameOptions& o);
  ~GameApp();
  engine::World& world() { return *world_; }
  /// Loads build scene `index`; false (with the message logged) when the scene is broken.
  bool loadScene(int index = 0);
  /// One frame of `dt` unscaled seconds (held controls are pressed inside it).
  void frame(float dt);
  const GameOptions& options() const { return opts_; }
  /// The game's sound cues (published as events; the window plays them).
  const SoundCues& sounds() const { return *cues_; }

 private:
  GameOptions opts_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<SoundCues> cues_;
};

/// Presses the controls of the held keys' Hold bindings (src/presentation/Controls.cpp), each
/// control once a frame, as a finger on it would.
void applyHeldControls(engine::World& w);

/// The content folder: $ROOFTOP_CONTENT, else next to the executable's source tree.
std::string defaultContentDir();
}  // namespace game
