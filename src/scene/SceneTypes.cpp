#include "GameTypes.h"

namespace game {
// Component types of src/scene/ register here.
void registerSceneTypes() {}
}  // namespace game
