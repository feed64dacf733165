/*
 * Turns elapsed unscaled time into one uniform scale: start() applies the first value and update()
 * the later ones until the pop is over.
 */
#include "presentation/PopIn.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace game {
float PopIn::scaleAt(float t) const {
  if (t <= delay) return from;
  const float u = seconds > 0 ? engine::clampf((t - delay) / seconds, 0, 1) : 1;
  // Ease out with one overshoot (about 1.15 at u ~ 0.6), exactly 1 at the end.
  const float c = 2.2f, e = 1 + (c + 1) * std::pow(u - 1, 3.f) + c * std::pow(u - 1, 2.f);
  return from + (1 - from) * e;
}

void PopIn::start() {
  t_ = 0;
  object().setLocalScale(engine::Vec3(scaleAt(0)));
}

void PopIn::update() {
  // Tested before the time advances, so the frame that passes the end still writes a scale of
  // exactly 1.
  if (t_ > delay + seconds) return;
  t_ += object().world().clock().unscaledDeltaTime();
  object().setLocalScale(engine::Vec3(scaleAt(t_)));
}

void PopIn::reflect(engine::TypeBuilder<PopIn>& t) {
  t.field("delay", &PopIn::delay).field("seconds", &PopIn::seconds).field("from", &PopIn::from);
}
}  // namespace game
