#pragma once
// A short message that a control shows for a moment (the rate control's thanks): `Show` activates
// `target`, which hides again `seconds` later in unscaled time.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace game {
class Toast : public engine::Component {
 public:
  engine::ObjectRef target;
  float seconds = 1.6f;

  void Show();
  void update() override;
  static void reflect(engine::TypeBuilder<Toast>& t);

 private:
  float left_ = 0;
};
}  // namespace game
