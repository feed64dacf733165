#include "BalanceBot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"

namespace game {
namespace {
constexpr float kAhead = 22;      // how far ahead the bot looks, units
constexpr float kSideSpeed = 6;   // how fast holding a key moves the runner sideways, units/s
constexpr float kRadius = 0.45f;  // keep the runner's centre this far inside a roof
constexpr float kLaneMin = -5, kLaneMax = 5, kLaneStep = 0.25f;
constexpr float kDeadZone = 0.12f;

float reward(Feature k) {
  switch (k) {
    case Feature::Pad: return 4;
    case Feature::Gate: return 3;
    case Feature::Slide:
    case Feature::Vault: return 1;
    default: return 0;
  }
}

// Weight of something `dz` ahead: near things matter more.
float nearWeight(float dz) { return 1 - 0.6f * std::clamp(dz / kAhead, 0.f, 1.f); }
}  // namespace

void holdSteer(int dir) {
  engine::Input::setHeld(engine::Key::Left, dir < 0);
  engine::Input::setHeld(engine::Key::Right, dir > 0);
}

float SteeringBot::score(float x, const engine::Vec3& p) const {
  float s = -0.25f * std::fabs(x - p.x) - 0.02f * std::fabs(x);
  const float feet = p.y - 1;
  for (const CourseBox& b : view_.boxes) {
    if (b.hi.z < p.z - 0.5f || b.lo.z > p.z + kAhead) continue;
    const float dz = std::max(0.f, b.lo.z - p.z);
    if (const float r = reward(b.kind); r > 0) {
      if (b.lo.z < p.z - 0.3f || b.lo.y > feet + 3 || b.hi.y < feet) continue;
      const float reach = kSideSpeed * std::max(0.f, dz / speed_ - 0.15f);
      if (std::fabs(x - p.x) > reach + 0.05f) continue;
      if (x >= b.lo.x + kRadius && x <= b.hi.x - kRadius) s += r * nearWeight(dz);
    } else if (b.kind == Feature::Kill) {
      if (b.lo.y > feet + 3 || b.hi.y < feet - 1) continue;
      // The zone reaches 1 beyond the face its runner's side ray meets (a child of "Left" the
      // runner's right ray, so it catches a runner on its -X side); past its other face it is safe.
      const bool inDanger = b.killSide > 0 ? x > b.lo.x - 1.35f && x < b.hi.x + 0.3f
                                           : x < b.hi.x + 1.35f && x > b.lo.x - 0.3f;
      if (inDanger) s -= 20 * nearWeight(dz);
      // Beside the runner already: crossing its band on the way to x is as bad as stopping in it
      // (leaving a band the runner is in is what it must do).
      const float bandLo = b.killSide > 0 ? b.lo.x - 1.35f : b.lo.x - 0.3f;
      const float bandHi = b.killSide > 0 ? b.hi.x + 0.3f : b.hi.x + 1.35f;
      const float crossEnd = p.z + speed_ * std::fabs(x - p.x) / kSideSpeed + 1;
      const bool inBand = p.x > bandLo && p.x < bandHi;
      if (!inDanger && !inBand && b.lo.z < crossEnd && b.hi.z > p.z - 0.5f && std::min(x, p.x) < bandHi &&
          std::max(x, p.x) > bandLo)
        s -= 20;
    } else if (b.kind == Feature::Wall) {
      if (b.hi.y < feet || x < b.lo.x - kRadius || x > b.hi.x + kRadius) continue;
      s -= 50;
    }
  }
  return s;
}

int SteeringBot::decide(const engine::Vec3& p, float frameSeconds) {
  if (started_ && frameSeconds > 0) {
    const float dz = p.z - lastZ_;
    if (dz >= 0 && dz < 1.5f) speed_ = 0.9f * speed_ + 0.1f * std::max(3.f, dz / frameSeconds);
  }
  started_ = true;
  lastZ_ = p.z;

  // Ground along every lane ahead: supported where a roof is under the runner's centre (or a
  // wall beside it carries a wall run), a hole where another lane has ground and this one none.
  const int lanes = int((kLaneMax - kLaneMin) / kLaneStep) + 1;
  std::vector<float> scores(lanes);
  for (int i = 0; i < lanes; ++i) scores[i] = score(kLaneMin + i * kLaneStep, p);
  const float maxTop = p.y + 4;
  for (float z = p.z + 0.8f; z < p.z + kAhead; z += 1) {
    std::vector<float> tops(lanes, -1e9f);
    float best = -1e9f;
    for (int i = 0; i < lanes; ++i) {
      const float x = kLaneMin + i * kLaneStep;
      float top;
      if (view_.groundAt(x, z, kRadius, maxTop, top)) tops[i] = top;
      for (const CourseBox& b : view_.boxes)
        if (b.kind == Feature::Wall && z >= b.lo.z && z <= b.hi.z && b.hi.y > p.y &&
            std::min(std::fabs(x - b.lo.x), std::fabs(x - b.hi.x)) < 0.95f)
          tops[i] = std::max(tops[i], p.y - 1);
      best = std::max(best, tops[i]);
    }
    if (best < -1e8f) continue;  // a gap across the whole course: every runner jumps it
    // The road to compare with is the highest one reached without a climb; a climb where other
    // lanes run on costs time.
    const float feet = p.y - 1;
    float level = -1e9f;
    for (float t : tops)
      if (t <= feet + 1) level = std::max(level, t);
    const float w = nearWeight(z - p.z);
    for (int i = 0; i < lanes; ++i) {
      if (tops[i] < -1e8f)
        scores[i] -= 8 * w;
      else if (tops[i] > feet + 1 && level > -1e8f)
        scores[i] -= 2 * w;  // a prop to climb beside a lane that runs on
      else if (tops[i] < (level > -1e8f ? level : best) - 1.5f)
        scores[i] -= 2 * w;  // a lower roof: the high road is faster
    }
  }
  int bestLane = 0;
  for (int i = 1; i < lanes; ++i)
    if (scores[i] > scores[bestLane] + 1e-4f ||
        (std::fabs(scores[i] - scores[bestLane]) <= 1e-4f &&
         std::fabs(kLaneMin + i * kLaneStep - p.x) < std::fabs(kLaneMin + bestLane * kLaneStep - p.x)))
      bestLane = i;
  aim_ = kLaneMin + bestLane * kLaneStep;
  if (aim_ > p.x + kDeadZone) return 1;
  if (aim_ < p.x - kDeadZone) return -1;
  return 0;
}
}  // namespace game
