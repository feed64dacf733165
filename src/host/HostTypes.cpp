#include "GameTypes.h"

namespace game {
// Component types of src/host/ register here.
void registerHostTypes() {}
}  // namespace game
