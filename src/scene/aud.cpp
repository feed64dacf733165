#include "scene/aud.h"

#include "platform/core/World.h"

namespace game {
engine::CompRef<aud> aud::instance;

aud* aud::Instance() {
  aud* a = instance.get();
  return a && !a->isRemoved() ? a : nullptr;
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
