/*
 * Moves its object straight to the respawned runner plus the follow's offset, if that runner is
 * the one followed.
 */
#include "presentation/RespawnCamera.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "prefkeys/GameEvents.h"
#include "scene/CameraFollow.h"

namespace game {
void RespawnCamera::onEnable() {
  // The callback captures this, so onDisable() must drop the subscription.
  sub_ = object().world().events().subscribe([this](const engine::GameEvent& e) { respawned(e); }, events::RunnerRespawned);
}

void RespawnCamera::onDisable() {
  object().world().events().unsubscribe(sub_);
  sub_ = 0;
}

void RespawnCamera::respawned(const engine::GameEvent& e) {
  const auto* follow = object().get<CameraFollow>();
  // With the follow switched off, as during the finish glide, the object stays where it is.
  if (!follow || !follow->enabled()) return;
  const engine::SceneObject* t = follow->target.get();
  // The runner is already on its spawn point when the event is published.
  if (t && e.stringField("runner") == t->path()) object().setPosition(t->position() + follow->offset);
}

void RespawnCamera::reflect(engine::TypeBuilder<RespawnCamera>&) {}
}  // namespace game
