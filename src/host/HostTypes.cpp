#include "GameTypes.h"
#include "host/GG.h"
#include "platform/core/Reflection.h"

namespace game {
// Component types of src/host/ register here.
void registerHostTypes() { engine::registerType<GG>("GG"); }
}  // namespace game
