#pragma once
// Sits on an AI runner's placeholder model (the model holder's child 1, its last child) and,
// when created, swaps it for a copy of one template of `Enemies` drawn at random. The copy is
// appended to the holder; the placeholder (with this component) goes at the end of the frame,
// after which the copy is child 1 and the runner's model check finds it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Reflection.h"

namespace game {
class EnemyChange : public engine::Component {
 public:
  /// Complete runner models, each with an animation controller (scene data).
  std::vector<engine::TemplateRef> Enemies;

  void onCreate() override;
  static void reflect(engine::TypeBuilder<EnemyChange>& t);
};
}  // namespace game
