/*
 * Turns play counts and settings into short-lived billboards through per-effect pools. Each frame,
 * touch has to run for every live effect before step: it copies the settings into the effect's
 * pool and spawns a burst when a new play is seen, and step then emits, ages, moves and outputs
 * the particles. Both create particles through spawn, which draws its randomness from the pool's
 * own generator. The touched flag links the two calls, since step clears it and erases pools that
 * come without it.
 */
#include "platform/render/Particles.h"

#include <cmath>

#include "platform/fx/ParticleEffect.h"

namespace engine {
namespace {
enum Kind { Dust, Burst, Ring, Lines, Sparkle, Confetti };

// A state of 0 would stay 0 for good, so seeds must be nonzero. The low 24 bits fit a float
// exactly, which keeps the result below 1.
float rnd(uint32_t& s) {  // xorshift, 0..1
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return (s & 0xffffff) / float(0x1000000);
}
// A uniform height and a uniform angle spread the directions evenly over the unit sphere, without
// crowding at the poles.
Vec3 rndDir(uint32_t& s) {
  const float z = rnd(s) * 2 - 1, a = rnd(s) * 6.2831853f, r = std::sqrt(std::max(0.f, 1 - z * z));
  return {r * std::cos(a), z, r * std::sin(a)};
}
// Fully saturated colour wheel: 0 gives red, 1/3 green, 2/3 blue.
Vec4 hue(float h) {
  const Vec3 k = glm::clamp(glm::abs(glm::fract(Vec3(h) + Vec3(0, 2.f / 3, 1.f / 3)) * 6.f - 3.f) - 1.f, 0.f, 1.f);
  return {k, 1};
}
}  // namespace

int particleKind(const std::string& k) {
  if (k == "dust") return Dust;
  if (k == "ring") return Ring;
  if (k == "lines") return Lines;
  if (k == "sparkle") return Sparkle;
  if (k == "confetti") return Confetti;
  // Unknown names fall back to a burst.
  return Burst;
}

void ParticleSimulator::touch(const ParticleEffect& e, const Vec3& pos, const Vec3& forward) {
  const uint64_t key = (uint64_t(e.handleId().serial) << 32) | e.handleId().index;
  Pool& p = pools_[key];
  if (p.seenPlays < 0) {
    p.rng = uint32_t(key * 2654435761u) | 1u;
    // An effect first met while playing is set one play behind, so the check below fires its
    // burst; plays already over are skipped. With 3 plays counted, it starts at 2 if playing, else
    // at 3.
    p.seenPlays = e.isPlaying() ? e.playCount() - 1 : e.playCount();
  }
  p.touched = true;
  p.kind = particleKind(e.kind);
  p.count = std::max(0, std::min(e.count, 400));
  // The floor keeps the emission rate in step, which divides by this, finite.
  p.duration = e.duration > 0.05f ? e.duration : 0.05f;
  p.looping = e.looping;
  p.playing = e.isPlaying();
  p.color = e.color;
  p.pos = pos;
  // A near-zero forward keeps the last good direction.
  if (glm::length(forward) > 1e-4f) p.fwd = glm::normalize(forward);
  // Only a difference counts, so several plays between two frames give one burst. The pool's
  // fields must be set by now, as spawn reads them.
  if (e.playCount() != p.seenPlays) {
    p.seenPlays = e.playCount();
    if (!p.looping) spawn(p, p.count);  // one burst per play
    // Confetti goes on raining down for its duration of real time, clock or no clock: the win
    // effect plays while the game's clock stands still.
    if (!p.looping && p.kind == Confetti) p.showerLeft = p.duration;
  }
}

void ParticleSimulator::spawn(Pool& pool, int n, bool shower) {
  // The small offset keeps normalize from dividing by zero when forward is vertical.
  const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), pool.fwd) + Vec3(1e-5f));
  for (int i = 0; i < n; ++i) {
    P q{};
    uint32_t& s = pool.rng;
    q.kind = uint8_t(pool.kind);
    q.color = pool.color;
    q.age = 0;
    q.spin = rnd(s);
    switch (pool.kind) {
      case Dust:
        q.pos = pool.pos + Vec3(rnd(s) - 0.5f, 0.05f, rnd(s) - 0.5f) * 0.5f;
        q.vel = -pool.fwd * (0.5f + rnd(s)) + Vec3(0, 0.6f + rnd(s) * 0.8f, 0) + side * (rnd(s) - 0.5f);
        q.life = 0.5f + 0.4f * rnd(s);
        q.size = 0.18f + 0.15f * rnd(s);
        break;
      case Ring: {
        // Even steps round the circle, each jittered by up to 0.3 of a step: with 12 particles, 30
        // degrees apart plus at most 9.
        const float a = 6.2831853f * (i + rnd(s) * 0.3f) / std::max(1, n);
        const Vec3 d(std::cos(a), 0, std::sin(a));
        q.pos = pool.pos + d * 0.2f + Vec3(0, 0.1f, 0);
        q.vel = d * (4.f + rnd(s)) + Vec3(0, 0.3f, 0);
        q.life = std::min(pool.duration, 0.6f);
        q.size = 0.16f;
        break;
      }
      case Lines: {
        const float a = rnd(s) * 6.2831853f, r = 0.8f + rnd(s) * 1.6f;
        // Starts 2 to 6 units ahead, at least 0.8 off the axis, and rushes back past the effect.
        q.pos = pool.pos + side * (std::cos(a) * r) + Vec3(0, 1 + std::sin(a) * r, 0) + pool.fwd * (2 + rnd(s) * 4);
        q.vel = -pool.fwd * (25.f + rnd(s) * 10);
        q.life = 0.18f + 0.1f * rnd(s);
        q.size = 0.03f;
        break;
      }
      case Sparkle:
        q.pos = pool.pos + rndDir(s) * (0.3f + rnd(s) * 0.9f);
        q.vel = Vec3(0, 0.8f, 0) + rndDir(s) * 0.4f;
        q.life = 0.4f + 0.5f * rnd(s);
        q.size = 0.09f + 0.08f * rnd(s);
        break;
      case Confetti:
        if (shower) {  // drifting down over a wide patch above the effect and mostly ahead of it
          q.pos = pool.pos + side * ((rnd(s) - 0.5f) * 9) + pool.fwd * (rnd(s) * 6 - 1) + Vec3(0, rnd(s) * 1.5f, 0);
          q.vel = Vec3(0, -1.f, 0) + rndDir(s) * 0.8f;
          q.life = 3.2f + rnd(s);
        } else {  // the pop when it starts
          q.pos = pool.pos + Vec3(0, 0.5f, 0);
          q.vel = rndDir(s) * (3.f + 4 * rnd(s)) + Vec3(0, 6.f, 0);
          q.life = std::max(1.2f, std::min(pool.duration, 2.5f));
        }
        q.size = 0.12f + 0.06f * rnd(s);
        q.color = hue(rnd(s)) * 0.85f + pool.color * 0.15f;
        // The blend above also mixed the alphas, so opacity is restored.
        q.color.w = 1;
        break;
      default:  // burst
        q.pos = pool.pos + Vec3(0, 0.4f, 0);
        q.vel = rndDir(s) * (2.5f + 3.5f * rnd(s)) + Vec3(0, 2.f, 0);
        q.life = std::min(std::max(0.3f, pool.duration), 1.2f) * (0.6f + 0.4f * rnd(s));
        q.size = 0.12f + 0.1f * rnd(s);
        break;
    }
    pool.parts.push_back(q);
  }
}

void ParticleSimulator::step(float dt, bool clockRunning, std::vector<Particle>& out) {
  // A long frame counts as 0.1 s at most, so particles don't leap.
  dt = clampf(dt, 0, 0.1f);
  for (auto it = pools_.begin(); it != pools_.end();) {
    Pool& p = it->second;
    if (!p.touched) {
      it = pools_.erase(it);
      continue;
    }
    p.touched = false;
    const bool shower = p.showerLeft > 0;
    if ((p.looping && p.playing && clockRunning) || shower) {
      // The fraction left over carries to the next step. At 30 per second and 0.016 s steps the
      // carry runs 0.48, 0.96, 1.44: the third step emits one and keeps 0.44.
      p.emitCarry += dt * p.count / p.duration;
      const int n = int(p.emitCarry);
      p.emitCarry -= n;
      // The limit is tested before spawning, so one step may overshoot it; particles skipped here
      // are lost, not postponed.
      if (p.parts.size() < 600) spawn(p, n, shower);
      p.showerLeft -= dt;
    }
    // Survivors are packed to the front in order; w never passes i, so no unread particle is
    // overwritten.
    size_t w = 0;
    for (size_t i = 0; i < p.parts.size(); ++i) {
      P& q = p.parts[i];
      q.age += dt;
      if (q.age >= q.life) continue;
      const float gravity = q.kind == Confetti ? 4.f : (q.kind == Burst ? 7.f : 0.f);
      const float drag = q.kind == Dust ? 2.5f : (q.kind == Confetti ? 1.2f : 0.8f);
      q.vel.y -= gravity * dt;
      // Dividing keeps the factor positive for any step, so drag can't reverse the motion.
      // Confetti settles at a fall of 4 / 1.2, about 3.3 units per second.
      q.vel *= 1.f / (1.f + drag * dt);
      q.pos += q.vel * dt;
      p.parts[w++] = q;
      const float k = q.age / q.life;
      Particle o;
      o.pos = q.pos;
      o.color = q.color;
      switch (q.kind) {
        case Dust:
          o.size = q.size * (1 + 2.f * k);
          o.color.w *= 0.55f * (1 - k);
          break;
        case Lines:
          o.size = q.size;
          o.stretch = glm::normalize(q.vel) * 1.6f;
          o.color.w *= 0.7f * std::sin(3.14159f * k);
          break;
        case Sparkle:
          o.size = q.size * std::sin(3.14159f * k) * (0.7f + 0.3f * std::sin(q.age * 30 + q.spin * 6));
          break;
        case Confetti:
          o.size = q.size * (0.6f + 0.4f * std::fabs(std::sin(q.age * 9 + q.spin * 6)));
          // Full opacity until three quarters of its life, then a linear fade: 0.4 at k = 0.9.
          o.color.w *= std::min(1.f, (1 - k) * 4);
          break;
        default:
          o.size = q.size * (1 - 0.5f * k);
          o.color.w *= 1 - k * k;
          break;
      }
      out.push_back(o);
    }
    p.parts.resize(w);
    ++it;
  }
}
}  // namespace engine
