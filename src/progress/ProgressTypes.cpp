#include "GameTypes.h"

namespace game {
// Component types of src/progress/ register here.
void registerProgressTypes() {}
}  // namespace game
