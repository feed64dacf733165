#pragma once
// Particles of the scene's ParticleEffects, simulated for drawing only (the effects' state stays
// as the game set it). Each effect keeps a small pool in world space; bursts start when the
// effect's play count changes, looping effects emit while they play and the clock runs, and
// confetti rains down for its duration after each play. Particles move in unscaled time, so the
// win effect plays in full while the game's clock is stopped.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

namespace engine {
class ParticleEffect;

class ParticleSimulator {
 public:
  /// Feeds one live effect for this frame, placed at `pos` facing `forward` (world space).
  void touch(const ParticleEffect& e, const Vec3& pos, const Vec3& forward);
  /// Steps every pool by `realDt` seconds, drops pools of effects not touched this frame and
  /// appends the living particles to `out`.
  void step(float realDt, bool clockRunning, std::vector<Particle>& out);
  size_t poolCount() const { return pools_.size(); }

 private:
  struct P {
    Vec3 pos, vel;
    float age, life, size, spin;
    Vec4 color;
    uint8_t kind;
  };
  struct Pool {
    std::vector<P> parts;
    int seenPlays = -1;
    float emitCarry = 0;
    float showerLeft = 0;  // real seconds of confetti still to fall
    bool touched = false;
    bool playing = false, looping = false;
    int kind = 0, count = 0;
    float duration = 1;
    Vec4 color{1};
    Vec3 pos{0}, fwd{0, 0, 1};
    uint32_t rng = 1;
  };
  void spawn(Pool& p, int n, bool shower = false);
  std::unordered_map<uint64_t, Pool> pools_;
};

/// Particle look by ParticleEffect::kind: 0 dust, 1 burst, 2 ring, 3 lines, 4 sparkle, 5 confetti.
int particleKind(const std::string& kind);
}  // namespace engine
