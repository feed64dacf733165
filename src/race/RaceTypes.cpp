/*
 * Registers the race controller with the engine's reflection as "GameManager".
 */
#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "race/GameManager.h"

namespace game {
void registerRaceTypes() { engine::registerType<GameManager>("GameManager"); }
}  // namespace game
