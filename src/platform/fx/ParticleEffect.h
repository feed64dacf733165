#pragma once
// A particle effect as state: play, stop, is playing (duration in scaled game seconds, looping).
// The renderer draws its particles from `kind`, `color` and the time since it was played.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace engine {
class ParticleEffect : public Component {
 public:
  // Scene data.
  std::string kind = "burst";  // look: "dust", "burst", "ring", "lines", "sparkle", "confetti"
  float duration = 1;          // seconds of one run
  bool looping = false;
  bool playOnAwake = false;
  Color color{1, 1, 1, 1};
  int count = 24;              // particles per run

  void play();
  void stop();
  /// Playing: started and, unless looping, younger than `duration`.
  bool isPlaying() const;
  float age() const { return age_; }
  int playCount() const { return plays_; }

  static void reflect(TypeBuilder<ParticleEffect>& t);
  void onCreate() override;
  void update() override;

 private:
  bool playing_ = false;
  float age_ = 0;
  int plays_ = 0;
};
void registerFxTypes();
}  // namespace engine
