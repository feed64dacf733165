#include "GameTypes.h"

namespace game {
// Component types of src/racers/ register here.
void registerRacerTypes() {}
}  // namespace game
