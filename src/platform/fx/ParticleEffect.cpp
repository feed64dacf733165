/*
 * Tracks a running flag, an age and a play counter: play() starts a run from age zero, and
 * update() ages it and ends a non-looping one at its duration.
 */
#include "platform/fx/ParticleEffect.h"

#include "platform/core/World.h"

namespace engine {
void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
  t.field("kind", &ParticleEffect::kind)
      .field("duration", &ParticleEffect::duration)
      .field("looping", &ParticleEffect::looping)
      .field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("color", &ParticleEffect::color)
      .field("count", &ParticleEffect::count)
      .method("Play", &ParticleEffect::play)
      .method("Stop", &ParticleEffect::stop);
}
void ParticleEffect::onCreate() {
  if (playOnAwake) play();
}
void ParticleEffect::play() {
  playing_ = true;
  age_ = 0;
  ++plays_;
}
void ParticleEffect::stop() { playing_ = false; }
bool ParticleEffect::isPlaying() const { return playing_ && (looping || age_ < duration); }
void ParticleEffect::update() {
  if (!playing_) return;
  age_ += world().clock().frameDeltaTime();
  // With duration 1 and frame steps of 0.4, the age goes 0.4, 0.8, 1.2: the third update ends the
  // run, and age() stays at 1.2.
  if (!looping && age_ >= duration) playing_ = false;
}
void registerFxTypes() { registerType<ParticleEffect>("ParticleEffect"); }
}  // namespace engine
