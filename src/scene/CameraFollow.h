#pragma once
// Moves the camera rig smoothly after a target: each late frame step covers a fixed fraction of
// the remaining gap to target + offset, whatever the frame's duration. The rotation is untouched.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace game {
class CameraFollow : public engine::Component {
 public:
  engine::ObjectRef target;
  /// Fraction of the remaining distance covered per late frame step, used clamped to 0..1.
  float smoothSpeed = 0.125f;
  /// Rig position relative to the target, world axes.
  engine::Vec3 offset{0, 0, 0};

  void lateUpdate() override;
  static void reflect(engine::TypeBuilder<CameraFollow>& t);

 private:
  bool reportedNoTarget_ = false;
};
}  // namespace game
