#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "runner/Player.h"

namespace game {
// Component types of src/runner/ register here.
void registerRunnerTypes() { engine::registerType<Player>("Player"); }
}  // namespace game
