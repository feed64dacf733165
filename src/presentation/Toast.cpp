/*
 * Runs a countdown that Show starts and update ends.
 */
#include "presentation/Toast.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace game {
void Toast::Show() {
  if (engine::SceneObject* t = target.get()) t->setActive(true);
  // Calling Show again restarts the full time; it does not add up.
  left_ = seconds;
}

void Toast::update() {
  // Once run out, the target is left alone until the next Show.
  if (left_ <= 0) return;
  left_ -= object().world().clock().unscaledDeltaTime();
  if (left_ <= 0)
    if (engine::SceneObject* t = target.get()) t->setActive(false);
}

void Toast::reflect(engine::TypeBuilder<Toast>& t) {
  t.field("target", &Toast::target).field("seconds", &Toast::seconds).method("Show", &Toast::Show);
}
}  // namespace game
