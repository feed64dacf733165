#include "runner/RaceFinish.h"

namespace game {
int RaceFinish::PositionsLost = 0;
}  // namespace game
