#pragma once
// The game's named events and their fields (published on the World's event channel; the list
// with every field is in docs/sim.md). Tools, tests and presentation wait on these, never on log
// text. A leaf beside PrefKeys.h: every game folder may include it.
#include "platform/core/Events.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/prefs/Prefs.h"

namespace game::events {
/// The runners' switch turned on. stage (int)
inline constexpr const char* RaceStarted = "raceStarted";
/// A runner was put back on a spawn point. runner (path), spawn (path), x, y, z (float)
inline constexpr const char* RunnerRespawned = "runnerRespawned";
/// A runner entered the finish. runner (path), player (1: the player's runner)
inline constexpr const char* FinishCrossed = "finishCrossed";
/// The stage's end is settled. won (0/1), place (int), stage (the stage raced)
inline constexpr const char* StageEnded = "stageEnded";
/// A panel became visible. panel (object name)
inline constexpr const char* PanelShown = "panelShown";
/// A chest of the loot panel was opened. index (int), prize ("character", "trail", "coins")
inline constexpr const char* ChestOpened = "chestOpened";
/// Something was added to the saved progress. kind ("coins", "character", "trail", "key",
/// "keys", "stage"), amount (int)
inline constexpr const char* RewardGranted = "rewardGranted";
/// A change of the saved progress could not be saved (published by the preference store).
/// file (the save's path), reason (text)
inline constexpr const char* SaveFailed = engine::kSaveFailed;

inline void publish(engine::World& w, engine::GameEvent e) { w.events().publish(std::move(e)); }

/// Shows a panel; publishes PanelShown when it was hidden.
inline void showPanel(engine::SceneObject* panel) {
  if (!panel) return;
  const bool wasShown = panel->activeSelf();
  panel->setActive(true);
  if (!wasShown) publish(panel->world(), engine::GameEvent(PanelShown).with("panel", panel->name()));
}
}  // namespace game::events
