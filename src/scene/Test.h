#pragma once
// A component without fields that does nothing; scenes may carry it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class Test : public engine::Component {
 public:
  static void reflect(engine::TypeBuilder<Test>& t) {}
};
}  // namespace game
