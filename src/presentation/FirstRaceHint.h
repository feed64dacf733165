#pragma once
// The first race's steering hint: on stage 1 it shows how to steer once the race has started
// (`waitFor`, the start control, has gone) and goes away for good the first time the player
// steers (`Steered`, bound to the steering controls). On later stages it removes itself.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace game {
class FirstRaceHint : public engine::Component {
 public:
  /// The start control: the hint shows once it is no longer active.
  engine::ObjectRef waitFor;
  /// What shows the hint (a child of this object).
  engine::ObjectRef hint;

  void Steered();
  void start() override;
  void update() override;
  static void reflect(engine::TypeBuilder<FirstRaceHint>& t);
};
}  // namespace game
