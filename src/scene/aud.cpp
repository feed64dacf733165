#include "scene/aud.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace game {
engine::CompRef<aud> aud::instance;

aud* aud::Instance() {
  aud* a = instance.get();
  // A keeper already on its way out (removed this frame) no longer counts, so a new one can take over.
  return a && !a->isRemoved() && !a->object().isRemoving() ? a : nullptr;
}

void aud::onCreate() {
  aud* live = Instance();
  if (live && live != this) {
    object().world().destroy(object());
    return;
  }
  instance = engine::CompRef<aud>(this);
  object().world().keepAcrossLoads(object());
}
}  // namespace game
