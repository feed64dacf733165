#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "progress/LevelCompleteShopManager.h"

namespace game {
// Component types of src/progress/ register here.
void registerProgressTypes() {
  engine::registerType<LevelCompleteShopManager>("LevelCompleteShopManager");
}
}  // namespace game
