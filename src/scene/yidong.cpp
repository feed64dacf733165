/*
 * Moves the object sideways on request, with speed and both moves exposed by name through
 * reflection.
 */
#include "scene/yidong.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace game {
void yidong::leftmove() {
  // At speed 300 a frame of 0.02 s shifts it by 6.
  object().translateSelf(engine::Vec3(-speed * object().world().clock().frameDeltaTime(), 0, 0));
}

void yidong::rightmove() {
  object().translateSelf(engine::Vec3(speed * object().world().clock().frameDeltaTime(), 0, 0));
}

void yidong::reflect(engine::TypeBuilder<yidong>& t) {
  t.field("speed", &yidong::speed).method("leftmove", &yidong::leftmove).method("rightmove", &yidong::rightmove);
}
}  // namespace game
