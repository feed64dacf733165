#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "racers/Enemy.h"
#include "racers/EnemyChange.h"

namespace game {
// Component types of src/racers/ register here.
void registerRacerTypes() {
  engine::registerType<Enemy>("Enemy");
  engine::registerType<EnemyChange>("EnemyChange");
}
}  // namespace game
