#pragma once
// A keyboard driver for trying a physics body out: up arrow pushes along the object's forward,
// right and left arrows turn it about its up direction. The keys are tested independently.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class TestScript : public engine::Component {
 public:
  void update() override;
  static void reflect(engine::TypeBuilder<TestScript>& t) {}

 private:
  bool reportedNoBody_ = false;
};
}  // namespace game
