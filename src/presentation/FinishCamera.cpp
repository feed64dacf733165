#include "presentation/FinishCamera.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/Visuals.h"
#include "scene/CameraFollow.h"

namespace game {
namespace {
// Sideways reach of the glide at its middle (world x), on the side the camera ends: coming from
// behind the runner to a view from the front, the camera swings round it, not through it.
constexpr float kArc = 3.0f;
}  // namespace

void FinishCamera::update() {
  engine::SceneObject* cam = camera.get();
  engine::SceneObject* runner = target.get();
  if (!cam || !runner) return;
  const auto* follow = object().get<CameraFollow>();
  const auto* anim = object().get<engine::Animator>();
  const bool ended = follow && !follow->enabled() && anim && anim->enabled();
  auto* lens = cam->get<engine::Camera>();
  if (!ended) {
    // The glide starts where the race's last frame showed, not where the rig jumps to.
    started_ = false;
    fromPos_ = cam->position();
    fromRot_ = cam->rotation();
    fromTilt_ = lens ? lens->portraitTilt : 0;
    return;
  }
  if (!started_) {
    started_ = true;
    t_ = 0;
    for (const engine::ObjectRef& r : hideAtFinish)
      if (engine::SceneObject* o = r.get()) o->setActive(false);
  }
  t_ += object().world().clock().unscaledDeltaTime();
  const float u = seconds > 0 ? engine::clampf(t_ / seconds, 0, 1) : 1;
  const float e = u * u * (3 - 2 * u);  // smooth start and stop
  // Framed where it is drawn: a runner caught in the air is shown on the ground below it.
  engine::Vec3 at = runner->position();
  if (const auto* hold = runner->get<engine::PoseHold>(); hold && hold->enabled()) at += hold->offset;
  const engine::Vec3 goal = at + offset;
  const engine::Vec3 look = at + lookOffset - goal;
  const engine::Quat goalRot =
      glm::length(look) > 1e-4f ? glm::quatLookAtLH(glm::normalize(look), engine::Vec3(0, 1, 0)) : fromRot_;
  // An arc out to the side on the way.
  const engine::Vec3 side(std::sin(3.14159265f * e) * (offset.x < 0 ? -kArc : kArc), 0, 0);
  cam->setPosition(glm::mix(fromPos_, goal, e) + side);
  cam->setRotation(glm::slerp(fromRot_, goalRot, e));
  if (lens) lens->portraitTilt = fromTilt_ + (portraitTilt - fromTilt_) * e;
}

void FinishCamera::reflect(engine::TypeBuilder<FinishCamera>& t) {
  t.field("camera", &FinishCamera::camera)
      .field("target", &FinishCamera::target)
      .field("offset", &FinishCamera::offset)
      .field("lookOffset", &FinishCamera::lookOffset)
      .field("seconds", &FinishCamera::seconds)
      .field("portraitTilt", &FinishCamera::portraitTilt)
      .field("hideAtFinish", &FinishCamera::hideAtFinish);
}
}  // namespace game
