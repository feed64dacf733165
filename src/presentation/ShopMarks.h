#pragma once
// Marks on the shop's buttons that the shop itself leaves to the art: each character and trail
// button shows its child "Lock" while it is locked (not interactable) and its child "Selected"
// while it is the saved selection ("Selected", "Selectedbrec"). Lives on the shop's canvas, so
// it only runs while the shop shows.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace game {
class ShopMarks : public engine::Component {
 public:
  /// The object carrying the `ShopManager`.
  engine::ObjectRef shop;

  void update() override;
  static void reflect(engine::TypeBuilder<ShopMarks>& t);
};
}  // namespace game
