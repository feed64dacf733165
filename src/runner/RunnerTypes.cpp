#include "GameTypes.h"

namespace game {
// Component types of src/runner/ register here.
void registerRunnerTypes() {}
}  // namespace game
