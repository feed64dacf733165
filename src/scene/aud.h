#pragma once
// The audio keeper: the first one created keeps its scene object alive across scene loads; any
// later one (such as the copy in a reloaded scene) removes its own scene object at once.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class aud : public engine::Component {
 public:
  /// The live keeper, or nullptr.
  static aud* Instance();

  void onCreate() override;
  static void reflect(engine::TypeBuilder<aud>& t) {}

 private:
  static engine::CompRef<aud> instance;
};
}  // namespace game
