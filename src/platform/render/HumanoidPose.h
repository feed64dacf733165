#pragma once
// Procedural poses for humanoid bone trees ("mixamorig:Hips/..."), chosen from the animation
// controller's state and parameters. Rest pose: standing, facing +Z, arms hanging down (-Y);
// the character's left is -X. Headless-safe (no GL).
#include <string>

#include "platform/core/Math.h"

namespace engine {
class Animator;

enum class Bone {
  Hips, Spine, Spine1, Spine2, Neck, Head,
  LeftShoulder, LeftArm, LeftForeArm, LeftHand,
  RightShoulder, RightArm, RightForeArm, RightHand,
  LeftUpLeg, LeftLeg, LeftFoot, RightUpLeg, RightLeg, RightFoot,
  Count, None
};

/// Which bone a scene object name stands for ("mixamorig:LeftArm" -> LeftArm), None if no bone.
Bone boneFromName(const std::string& name);

/// One frame of a pose: a rotation per bone (applied in the parent's space on top of the rest
/// rotation) and an offset of the hips in model units.
struct Pose {
  Quat rot[static_cast<int>(Bone::Count)];
  Vec3 hipsOffset{0};
  Pose();
  const Quat& operator[](Bone b) const { return rot[static_cast<int>(b)]; }
};

/// The pose names the runner and figure controllers understand. Any other state name falls
/// back to the parameters ("Climb", "Wall Run L/R", "On Air", "Move").
enum class PoseKind { Idle, Run, Jump, JumpOver, Climb, WallRunL, WallRunR, Air, PreviewSkin, PreviewTrail };
PoseKind poseKindFor(const Animator& a);

/// The pose of `a` at `time` seconds into its current state.
Pose computePose(const Animator& a, float time);
/// Same, from explicit inputs (tests, benchmarks).
Pose computePose(PoseKind kind, float time, float move, float jumpVariant, float overVariant);
}  // namespace engine
