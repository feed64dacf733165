#include "GameTypes.h"

namespace game {
// Component types of src/race/ register here.
void registerRaceTypes() {}
}  // namespace game
