#pragma once
// How the runners stand once they are done. An AI runner that has crossed the finish (its Enemy
// component gone) slides on for a moment, still running, and once at rest celebrates where it
// stopped. When the stage ends (the end panel shows and the clock stands still) every runner is
// shown standing: the player's runner celebrates a win and stands after a loss, finished runners
// celebrate, the others stand where the clock stopped them, and one caught in mid-air is shown on
// what lies under it. Drawing only (the engine's PoseHold): bodies and animators are untouched.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace game {
class FinishPoses : public engine::Component {
 public:
  /// The player's runner.
  engine::ObjectRef player;
  /// Parents whose children are the AI runners.
  std::vector<engine::ObjectRef> fields;
  /// Shown at the stage end; the win panel under it shows only after a win.
  engine::ObjectRef endPanel;
  engine::ObjectRef winPanel;
  /// Units/s: a finished runner moving slower than this has come to rest.
  float restSpeed = 1;
  /// Farthest drop (units) to the ground under a runner caught in the air; beyond it (over a
  /// gap) it keeps its own pose.
  float maxDrop = 30;

  void update() override;
  static void reflect(engine::TypeBuilder<FinishPoses>& t);

 private:
  bool ended_ = false;
};
}  // namespace game
