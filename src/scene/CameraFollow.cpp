/*
 * Eases the rig towards its target once per late update, and logs a missing target once per loss.
 */
#include "scene/CameraFollow.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace game {
void CameraFollow::lateUpdate() {
  engine::SceneObject* t = target.get();
  if (!t) {
    // The scene should set a target; without one the rig stays where it is.
    if (!reportedNoTarget_) engine::Log::write("CameraFollow on '" + object().name() + "': no target, not moving");
    reportedNoTarget_ = true;
    return;
  }
  // Re-arms the message, so a target lost again later is reported again.
  reportedNoTarget_ = false;
  const engine::Vec3 desired = t->position() + offset;
  const engine::Vec3 current = object().position();
  const float s = engine::clampf(smoothSpeed, 0.f, 1.f);
  // With smoothSpeed 0.125 a gap of 8 closes by 1, then by 0.875. At 1 the goal is assigned
  // directly, without rounding.
  object().setPosition(s >= 1.f ? desired : current + (desired - current) * s);
}

void CameraFollow::reflect(engine::TypeBuilder<CameraFollow>& t) {
  t.field("target", &CameraFollow::target)
      .field("smoothSpeed", &CameraFollow::smoothSpeed)
      .field("offset", &CameraFollow::offset);
}
}  // namespace game
