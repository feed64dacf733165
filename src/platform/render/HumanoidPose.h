#pragma once
// Procedural poses for humanoid bone trees (prefix + "Hips/" + prefix + "Spine/..."), chosen from
// the animation controller's state and parameters through the pose set the game registered for
// that controller (gfx/Presentation.h). Rest pose: standing, facing +Z, arms hanging down (-Y);
// the character's left is -X. Headless-safe (no GL).
#include <string>

#include "platform/core/Math.h"
#include "platform/gfx/Presentation.h"

namespace engine {
class Animator;

enum class Bone {
  Hips, Spine, Spine1, Spine2, Neck, Head,
  LeftShoulder, LeftArm, LeftForeArm, LeftHand,
  RightShoulder, RightArm, RightForeArm, RightHand,
  LeftUpLeg, LeftLeg, LeftFoot, RightUpLeg, RightLeg, RightFoot,
  Count, None
};

/// Which bone a scene object name stands for (prefix + "LeftArm" -> LeftArm), None if no bone.
Bone boneFromName(const std::string& name, const std::string& prefix);

/// One frame of a pose: a rotation per bone (applied in the parent's space on top of the rest
/// rotation) and an offset of the hips in model units.
struct Pose {
  Quat rot[static_cast<int>(Bone::Count)];
  Vec3 hipsOffset{0};
  Pose();
  const Quat& operator[](Bone b) const { return rot[static_cast<int>(b)]; }
};

/// The pose `a` shows: its state's entry in `set`, else the first held flag, else Run while
/// its speed parameter is above 0, else Idle; Air instead of a pose of `set.fallsFrom` while
/// `sinkSpeed` (units/s downward of the model's body) is above `set.fallSpeed`.
PoseKind poseKindFor(const Animator& a, const PoseSet& set, float sinkSpeed = 0);

/// The pose of `a` at `time` seconds into its current state.
Pose computePose(const Animator& a, const PoseSet& set, float time, float sinkSpeed = 0);
/// Same, from explicit inputs (tests, benchmarks).
Pose computePose(PoseKind kind, float time, float move, float jumpVariant, float overVariant);
}  // namespace engine
