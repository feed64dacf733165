#pragma once
// The scene's race controller. Minimal declaration so that the runners can reach the finish
// hooks; the race flow owns this class and fills it in.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class GameManager : public engine::Component {
 public:
  /// AI runners that have crossed the finish in the current race (lives for the process).
  static int PositionsLost;

  /// The player's runner reached the finish.
  void CompleteStage();

  static void reflect(engine::TypeBuilder<GameManager>& t);
};
}  // namespace game
