#pragma once
// The follow camera after a respawn. The rig's CameraFollow glides a fixed share of the way each
// frame, so after a fall it would set out from where it watched the drop (low, beside the
// building) and sweep up through the roofs to the spawn point for half a second or more (longer
// at a low frame rate). When the rig's follow target is put back on a spawn point, this cuts the
// rig straight to its place behind the runner; from then on the follow glides as always. It
// does nothing while the follow is switched off (the finish moment moves the rig itself).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace engine {
struct GameEvent;
}

namespace game {
class RespawnCamera : public engine::Component {
 public:
  void onEnable() override;
  void onDisable() override;
  static void reflect(engine::TypeBuilder<RespawnCamera>& t);

 private:
  void respawned(const engine::GameEvent& e);
  int sub_ = 0;
};
}  // namespace game
