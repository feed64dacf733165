#pragma once
// The sideways mover: each call shifts its scene object along its own left or right by
// speed x the current frame's duration. Bound to on-screen controls in the scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class yidong : public engine::Component {
 public:
  /// Units per second of frame time.
  float speed = 30000;

  void leftmove();
  void rightmove();
  static void reflect(engine::TypeBuilder<yidong>& t);
};
}  // namespace game
