/*
 * Registers three component types with the engine, each under its class name. A new component type
 * of this directory needs a line of its own here.
 */
#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "progress/LevelCompleteShopManager.h"
#include "progress/SaveNotice.h"
#include "progress/ShopManager.h"

namespace game {
// Component types of src/progress/ register here.
void registerProgressTypes() {
  engine::registerType<LevelCompleteShopManager>("LevelCompleteShopManager");
  engine::registerType<ShopManager>("ShopManager");
  engine::registerType<SaveNotice>("SaveNotice");
}
}  // namespace game
