#pragma once
// Which sound the game makes when. Watches the player's runner (its model's animation
// parameters and effects) and listens to the game's events, and publishes a "soundPlayed" event
// (field "sound": a name of GameSounds.h) for every cue. The window's mixer plays those events;
// the simulator only lists them. Nothing here changes the game.
#include <string>
#include <vector>

#include "platform/core/Handle.h"

namespace engine {
class World;
struct GameEvent;
class Animator;
}  // namespace engine

namespace game {
class Player;

inline constexpr const char* kSoundPlayed = "soundPlayed";

class SoundCues {
 public:
  explicit SoundCues(engine::World& w);
  ~SoundCues();
  SoundCues(const SoundCues&) = delete;
  SoundCues& operator=(const SoundCues&) = delete;

  /// After each world frame: cues from the player's moves, and cues that were delayed. `dt` in
  /// unscaled seconds (the clock is stopped on the end panels).
  void frame(float dt);
  /// The music loop that fits the moment: the race loop while the runners race, else the menu's.
  const char* music() const;

 private:
  struct Watch {
    engine::ObjectRef model;  // the model whose animator the counts below came from
    int jumps = 0, overs = 0, bigjumps = 0, speedups = 0;
    bool onAir = false, climb = false, wallRun = false;
  };
  struct Pending {
    std::string sound;
    float in;
  };
  void onEvent(const engine::GameEvent& e);
  void cue(const std::string& sound);
  void watchPlayer(Player& p);

  engine::World& world_;
  int sub_ = 0;
  bool racing_ = false;
  Watch watch_;
  std::vector<Pending> pending_;
};
}  // namespace game
