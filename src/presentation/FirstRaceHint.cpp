#include "presentation/FirstRaceHint.h"

#include "platform/core/SceneObject.h"
#include "prefkeys/PrefKeys.h"

namespace game {
void FirstRaceHint::start() {
  if (prefkeys::LevelNo.get(1) > 1) object().setActive(false);
  if (engine::SceneObject* h = hint.get()) h->setActive(false);
}

void FirstRaceHint::update() {
  engine::SceneObject* h = hint.get();
  engine::SceneObject* w = waitFor.get();
  if (h) h->setActive(!w || !w->activeInHierarchy());
}

void FirstRaceHint::Steered() {
  // Only a steer during the race counts: before the start the hint has not been seen.
  engine::SceneObject* w = waitFor.get();
  if (w && w->activeInHierarchy()) return;
  object().setActive(false);
}

void FirstRaceHint::reflect(engine::TypeBuilder<FirstRaceHint>& t) {
  t.field("waitFor", &FirstRaceHint::waitFor).field("hint", &FirstRaceHint::hint).method("Steered", &FirstRaceHint::Steered);
}
}  // namespace game
