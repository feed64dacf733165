/*
 * Computes a humanoid pose from a pose kind, a time in seconds and a few numbers, keeping nothing
 * between calls. The animator overload of computePose picks the kind through poseKindFor and hands
 * the controller's parameters to the explicit overload, which starts from the rest pose and lets
 * one motion function write over it. Those functions build rotations with limb and torso; one-shot
 * moves shape time with smooth, cyclic ones with sines.
 */
#include "platform/render/HumanoidPose.h"

#include <cmath>
#include <cstring>

#include "platform/anim/Animator.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.f;

// Angles in degrees. `fwd`: swing forward (a hanging limb moves toward +Z), `out`: away from the
// body's middle, `twist`: about the limb's own vertical axis.
Quat limb(float fwd, float out, bool left, float twist = 0) {
  // The rightmost rotation acts first: swing, then out, then twist. A fwd of 90 takes a hanging
  // limb from (0, -1, 0) to +Z; an out of 90 takes it to -X on the left and +X on the right. Knees
  // therefore bend with a negative fwd, elbows with a positive one.
  const float side = left ? -1.f : 1.f;
  return glm::angleAxis(twist * kDeg, Vec3(0, 1, 0)) * glm::angleAxis(side * out * kDeg, Vec3(0, 0, 1)) *
         glm::angleAxis(-fwd * kDeg, Vec3(1, 0, 0));
}
// Torso: `lean` forward, `roll` to the right, `turn` to the right.
Quat torso(float lean, float roll = 0, float turn = 0) {
  return glm::angleAxis(turn * kDeg, Vec3(0, 1, 0)) * glm::angleAxis(-roll * kDeg, Vec3(0, 0, 1)) *
         glm::angleAxis(lean * kDeg, Vec3(1, 0, 0));
}
// Replaces the bone's rotation instead of adding to it, so the last call for a bone wins. wallRun,
// wave and showWrists depend on this when they lay their own bones over another motion.
void set(Pose& p, Bone b, const Quat& q) { p.rot[static_cast<int>(b)] = q; }
// Eases from 0 to 1 and holds the nearer end outside that range. smooth((t - 0.55) / 0.35) is thus
// 0 until 0.55 s and 1 from 0.9 s, which is how the moves delay their fade-outs.
float smooth(float x) {
  x = clampf(x, 0, 1);
  return x * x * (3 - 2 * x);
}

// Legs and arms of a run cycle at phase `ph` (radians), with `amp` 0..1.
void runCycle(Pose& p, float ph, float amp, float lean) {
  // The cosine is the sine's rate of change, so c > 0 marks the left leg's forward swing and c < 0
  // the right's. With amp 1 at a quarter cycle, the left thigh is 50 degrees forward, the right
  // one 30 back, and the left arm 45 back against its leg.
  const float s = std::sin(ph), c = std::cos(ph);
  set(p, Bone::LeftUpLeg, limb(40 * amp * s + 10 * amp, 2, true));
  set(p, Bone::RightUpLeg, limb(-40 * amp * s + 10 * amp, 2, false));
  // The knee folds most while the leg swings forward under the body.
  set(p, Bone::LeftLeg, limb(-(15 + 70 * amp * std::max(0.f, c)), 0, true));
  set(p, Bone::RightLeg, limb(-(15 + 70 * amp * std::max(0.f, -c)), 0, false));
  set(p, Bone::LeftFoot, limb(10 * amp, 0, true));
  set(p, Bone::RightFoot, limb(10 * amp, 0, false));
  set(p, Bone::LeftArm, limb(-45 * amp * s, 10, true));
  set(p, Bone::RightArm, limb(45 * amp * s, 10, false));
  set(p, Bone::LeftForeArm, limb(60 + 20 * amp, 0, true));
  set(p, Bone::RightForeArm, limb(60 + 20 * amp, 0, false));
  set(p, Bone::Spine, torso(lean * amp, 0, 8 * amp * s));
  set(p, Bone::Spine2, torso(0, 0, -5 * amp * s));
  // The body bobs twice per cycle: at amp 1 it is 0.03 up as the legs pass each other (c = 1 or
  // -1) and 0.03 down at full stride (c = 0).
  p.hipsOffset.y = -0.03f * amp + 0.06f * amp * std::fabs(c);
}

void idle(Pose& p, float t) {
  const float b = std::sin(t * 2.1f);
  set(p, Bone::Spine, torso(2 + 1.5f * b));
  set(p, Bone::LeftArm, limb(3, 8 + 2 * b, true));
  set(p, Bone::RightArm, limb(3, 8 + 2 * b, false));
  set(p, Bone::LeftForeArm, limb(12, 0, true));
  set(p, Bone::RightForeArm, limb(12, 0, false));
  set(p, Bone::Head, torso(-2 * b, 0, 6 * std::sin(t * 0.7f)));
  p.hipsOffset.y = 0.008f * b;
}

void jump(Pose& p, float t, int variant) {
  // up is complete at 0.25 s and stays, while fold peaks at 0.35 s, holds until 0.55 s and is gone
  // by 0.9 s. Legs driven by fold open again; those driven by up keep their pose.
  const float up = smooth(t / 0.25f), fold = smooth(t / 0.35f) * (1 - smooth((t - 0.55f) / 0.35f));
  // Variants from 4 on reuse the four bodies: 5 is the stride leap and 6 the raised arms, both
  // with the flip below, and 7 is the plain spin.
  switch (variant % 4) {
    case 0:  // tuck: knees pulled up to the body
      set(p, Bone::LeftUpLeg, limb(90 * fold, 4, true));
      set(p, Bone::RightUpLeg, limb(90 * fold, 4, false));
      set(p, Bone::LeftLeg, limb(-110 * fold, 0, true));
      set(p, Bone::RightLeg, limb(-110 * fold, 0, false));
      set(p, Bone::LeftArm, limb(70 * up, 20, true));
      set(p, Bone::RightArm, limb(70 * up, 20, false));
      set(p, Bone::Spine, torso(20 * fold));
      break;
    case 1:  // stride leap
      set(p, Bone::LeftUpLeg, limb(70 * up, 2, true));
      set(p, Bone::RightUpLeg, limb(-45 * up, 2, false));
      set(p, Bone::LeftLeg, limb(-10, 0, true));
      set(p, Bone::RightLeg, limb(-70 * up, 0, false));
      set(p, Bone::LeftArm, limb(-40 * up, 25, true));
      set(p, Bone::RightArm, limb(80 * up, 15, false));
      set(p, Bone::Spine, torso(15 * up));
      break;
    case 2:  // arms thrown up, legs trailing
      set(p, Bone::LeftArm, limb(20, 160 * up, true));
      set(p, Bone::RightArm, limb(20, 160 * up, false));
      set(p, Bone::LeftUpLeg, limb(-20 * up, 6, true));
      set(p, Bone::RightUpLeg, limb(30 * up, 6, false));
      set(p, Bone::LeftLeg, limb(-60 * up, 0, true));
      set(p, Bone::RightLeg, limb(-40 * up, 0, false));
      set(p, Bone::Spine, torso(-10 * up));
      break;
    default:  // spin: the whole body turns once in the air
      set(p, Bone::Hips, torso(0, 0, 360 * smooth(t / 0.7f)));
      set(p, Bone::LeftArm, limb(30, 60 * up, true));
      set(p, Bone::RightArm, limb(30, 60 * up, false));
      set(p, Bone::LeftUpLeg, limb(40 * fold, 0, true));
      set(p, Bone::RightUpLeg, limb(20 * fold, 0, false));
      set(p, Bone::LeftLeg, limb(-70 * fold, 0, true));
      set(p, Bone::RightLeg, limb(-50 * fold, 0, false));
      break;
  }
  // Cases 0 to 2 leave the hips at identity, so the product is the flip alone: upside down at 0.35
  // s, upright at 0.65 s. The spin is left out because it already turns the hips.
  if (variant >= 5 && variant % 4 != 3) {  // the higher variants add a forward flip
    Quat& hips = p.rot[static_cast<int>(Bone::Hips)];
    hips = torso(360 * smooth((t - 0.05f) / 0.6f)) * hips;
  }
}

void slide(Pose& p, float t) {
  // Down within 0.15 s, held until 0.6 s and back by 0.8 s; a longer state then shows nearly the
  // rest pose.
  const float in = smooth(t / 0.15f) * (1 - smooth((t - 0.6f) / 0.2f));
  set(p, Bone::Hips, torso(-35 * in));
  set(p, Bone::LeftUpLeg, limb(95 * in, 4, true));
  set(p, Bone::RightUpLeg, limb(70 * in, 4, false));
  set(p, Bone::LeftLeg, limb(-5, 0, true));
  set(p, Bone::RightLeg, limb(-70 * in, 0, false));
  set(p, Bone::Spine, torso(10 * in));
  set(p, Bone::LeftArm, limb(-30 * in, 40 * in, true));
  set(p, Bone::RightArm, limb(40 * in, 30 * in, false));
  p.hipsOffset.y = -0.55f * in;
}

void vault(Pose& p, float t, int variant) {
  const float in = smooth(t / 0.2f) * (1 - smooth((t - 0.55f) / 0.25f));
  switch (variant) {
    case 3:  // speed vault: the body rolls sideways over the obstacle
      set(p, Bone::Hips, torso(0, 60 * in));
      set(p, Bone::RightArm, limb(20, 40 * in, false));
      set(p, Bone::LeftArm, limb(60 * in, 50 * in, true));
      set(p, Bone::LeftUpLeg, limb(60 * in, 20 * in, true));
      set(p, Bone::RightUpLeg, limb(40 * in, 30 * in, false));
      break;
    case 4:  // kong: hands forward, knees tucked
      set(p, Bone::LeftArm, limb(150 * in, 10, true));
      set(p, Bone::RightArm, limb(150 * in, 10, false));
      set(p, Bone::Spine, torso(40 * in));
      set(p, Bone::LeftUpLeg, limb(100 * in, 10, true));
      set(p, Bone::RightUpLeg, limb(100 * in, 10, false));
      set(p, Bone::LeftLeg, limb(-120 * in, 0, true));
      set(p, Bone::RightLeg, limb(-120 * in, 0, false));
      break;
    // The roll runs on its own clock and completes at 0.75 s, just before the tuck has fully
    // opened. Scaled by in, it would turn the body back again.
    case 5:  // dive roll: a full forward turn
      set(p, Bone::Hips, torso(360 * smooth(t / 0.75f)));
      set(p, Bone::LeftUpLeg, limb(110 * in, 5, true));
      set(p, Bone::RightUpLeg, limb(110 * in, 5, false));
      set(p, Bone::LeftLeg, limb(-130 * in, 0, true));
      set(p, Bone::RightLeg, limb(-130 * in, 0, false));
      set(p, Bone::LeftArm, limb(90 * in, 10, true));
      set(p, Bone::RightArm, limb(90 * in, 10, false));
      break;
    case 6:  // lazy vault: legs swing out to the side
      set(p, Bone::Hips, torso(0, -25 * in, -40 * in));
      set(p, Bone::LeftUpLeg, limb(70 * in, 40 * in, true));
      set(p, Bone::RightUpLeg, limb(80 * in, 10 * in, false));
      set(p, Bone::RightArm, limb(10, 35 * in, false));
      set(p, Bone::LeftArm, limb(40, 60 * in, true));
      break;
    default:  // step vault
      set(p, Bone::LeftUpLeg, limb(100 * in, 10, true));
      set(p, Bone::LeftLeg, limb(-100 * in, 0, true));
      set(p, Bone::RightUpLeg, limb(-20 * in, 10, false));
      set(p, Bone::RightLeg, limb(-60 * in, 0, false));
      set(p, Bone::LeftArm, limb(70 * in, 30, true));
      set(p, Bone::RightArm, limb(30 * in, 20, false));
      set(p, Bone::Spine, torso(25 * in));
      break;
  }
  p.hipsOffset.y = 0.15f * in;
}

void climb(Pose& p, float t) {
  // Arm and leg of the same side rise together, unlike in runCycle: at s = 1 the left arm is at
  // 175 degrees and the left thigh at 85, the right ones at 145 and 15.
  const float ph = t * 2 * kPi * 1.6f, s = std::sin(ph);
  set(p, Bone::LeftArm, limb(160 + 15 * s, 15, true));
  set(p, Bone::RightArm, limb(160 - 15 * s, 15, false));
  set(p, Bone::LeftForeArm, limb(30 + 30 * std::max(0.f, s), 0, true));
  set(p, Bone::RightForeArm, limb(30 + 30 * std::max(0.f, -s), 0, false));
  set(p, Bone::LeftUpLeg, limb(50 + 35 * s, 8, true));
  set(p, Bone::RightUpLeg, limb(50 - 35 * s, 8, false));
  set(p, Bone::LeftLeg, limb(-80 - 20 * s, 0, true));
  set(p, Bone::RightLeg, limb(-80 + 20 * s, 0, false));
  set(p, Bone::Spine, torso(-5));
  set(p, Bone::Head, torso(-25));
}

void air(Pose& p, float t) {
  const float w = std::sin(t * 6.f);
  set(p, Bone::LeftArm, limb(40 + 25 * w, 50, true));
  set(p, Bone::RightArm, limb(40 - 25 * w, 50, false));
  set(p, Bone::LeftUpLeg, limb(35 + 15 * w, 5, true));
  set(p, Bone::RightUpLeg, limb(10 - 15 * w, 5, false));
  set(p, Bone::LeftLeg, limb(-50, 0, true));
  set(p, Bone::RightLeg, limb(-30, 0, false));
  set(p, Bone::Spine, torso(8));
}

void wallRun(Pose& p, float t, bool wallLeft, float move) {
  // Must come first, since it sets both arms and the wall-side one is replaced below. The stride
  // quickens with move: 1.5 cycles a second at 0, 3 at 5.
  runCycle(p, t * 2 * kPi * (1.5f + 0.3f * move), 1.f, 10);
  const float tilt = wallLeft ? -25.f : 25.f;  // lean into the wall
  set(p, Bone::Hips, torso(0, tilt));
  // The arm on the wall side stays out to touch it.
  if (wallLeft)
    set(p, Bone::LeftArm, limb(30, 70, true));
  else
    set(p, Bone::RightArm, limb(30, 70, false));
}

void wave(Pose& p, float t) {
  idle(p, t);
  const float wave = std::sin(t * 7.f);
  set(p, Bone::RightArm, limb(10, 150, false));
  set(p, Bone::RightForeArm, limb(30 + 25 * wave, 0, false));
  set(p, Bone::Hips, torso(0, 4 * std::sin(t * 2.f), 20 * std::sin(t * 0.9f)));
}

void showWrists(Pose& p, float t) {
  idle(p, t);
  // Both wrists brought up before the body, turning to and fro (to show what they wear).
  const float r = 40 * std::sin(t * 2.5f);
  set(p, Bone::LeftArm, limb(70, 20, true));
  set(p, Bone::RightArm, limb(70, 20, false));
  set(p, Bone::LeftForeArm, limb(80, 0, true, 0));
  set(p, Bone::RightForeArm, limb(80, 0, false, 0));
  set(p, Bone::LeftHand, limb(0, 0, true, r));
  set(p, Bone::RightHand, limb(0, 0, false, -r));
}
}  // namespace

// Quat takes w first, so this is the identity. Bones that no motion sets, such as Neck or Spine1,
// stay at rest because of it.
Pose::Pose() {
  for (auto& q : rot) q = Quat(1, 0, 0, 0);
}

Bone boneFromName(const std::string& name, const std::string& prefix) {
  // Indexed by Bone, so the order must match the enum up to Count; a bone added there needs its
  // name here, or the loop below reads past the end.
  static const char* kNames[] = {"Hips", "Spine", "Spine1", "Spine2", "Neck", "Head",
                                 "LeftShoulder", "LeftArm", "LeftForeArm", "LeftHand",
                                 "RightShoulder", "RightArm", "RightForeArm", "RightHand",
                                 "LeftUpLeg", "LeftLeg", "LeftFoot", "RightUpLeg", "RightLeg", "RightFoot"};
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return Bone::None;
  const char* rest = name.c_str() + prefix.size();
  for (int i = 0; i < static_cast<int>(Bone::Count); ++i)
    if (std::strcmp(rest, kNames[i]) == 0) return static_cast<Bone>(i);
  return Bone::None;
}

namespace {
// A state the set does not list is no error: it falls through to the flags, then to the speed.
PoseKind statePose(const Animator& a, const PoseSet& set) {
  const std::string& s = a.state();
  for (const auto& [name, kind] : set.states)
    if (s == name) return kind;
  for (const auto& [flag, kind] : set.flags)
    if (a.getBool(flag)) return kind;
  if (a.getFloat(set.speed) > 0) return PoseKind::Run;
  return PoseKind::Idle;
}
}  // namespace

// A fallSpeed of 0 switches the check off, and the sink speed must exceed it: with 4, a sink of 4
// keeps Run while 4.5 gives Air, provided fallsFrom lists Run.
PoseKind poseKindFor(const Animator& a, const PoseSet& set, float sinkSpeed) {
  const PoseKind k = statePose(a, set);
  // A controller only knows what its parameters tell it; a body dropping away under a model
  // that still runs is a fall all the same.
  if (set.fallSpeed > 0 && sinkSpeed > set.fallSpeed)
    for (PoseKind f : set.fallsFrom)
      if (k == f) return PoseKind::Air;
  return k;
}

Pose computePose(PoseKind kind, float t, float move, float jumpVariant, float overVariant) {
  Pose p;
  switch (kind) {
    case PoseKind::Idle: idle(p, t); break;
    case PoseKind::Run: runCycle(p, t * 2 * kPi * (1.4f + 0.3f * move), 1.f, 14); break;
    case PoseKind::Jump: jump(p, t, static_cast<int>(jumpVariant)); break;
    case PoseKind::Over:
      // The variant arrives as a float: below 2.5 it slides, otherwise it is rounded, so 2.5 gives
      // 3 and 3.6 gives 4. The jump variant above is cut off instead, 1.9 giving 1.
      if (overVariant < 2.5f)
        slide(p, t);
      else
        vault(p, t, static_cast<int>(overVariant + 0.5f));
      break;
    case PoseKind::Climb: climb(p, t); break;
    case PoseKind::WallRunLeft: wallRun(p, t, true, move); break;
    case PoseKind::WallRunRight: wallRun(p, t, false, move); break;
    case PoseKind::Air: air(p, t); break;
    case PoseKind::Wave: wave(p, t); break;
    case PoseKind::ShowWrists: showWrists(p, t); break;
  }
  return p;
}

// The speed parameter serves twice: poseKindFor tests it for Run, and here it becomes move, which
// sets the stride rate.
Pose computePose(const Animator& a, const PoseSet& set, float time, float sinkSpeed) {
  return computePose(poseKindFor(a, set, sinkSpeed), time, a.getFloat(set.speed), a.getFloat(set.jumpVariant),
                     a.getFloat(set.overVariant));
}
}  // namespace engine
