#pragma once
// Null-safe use of a particle effect reference that the scene may leave unset.
#include "platform/fx/ParticleEffect.h"

namespace game::fx {
inline bool isPlaying(const engine::CompRef<engine::ParticleEffect>& e) { return e.alive() && e->isPlaying(); }
inline void play(const engine::CompRef<engine::ParticleEffect>& e) {
  if (e.alive()) e->play();
}
inline void stop(const engine::CompRef<engine::ParticleEffect>& e) {
  if (e.alive()) e->stop();
}
/// "If the effect is not playing, play it."
inline void playIfIdle(const engine::CompRef<engine::ParticleEffect>& e) {
  if (!isPlaying(e)) play(e);
}
}  // namespace game::fx
