// Registers the presentation components with the engine's type registry.
#include "platform/core/Reflection.h"
#include "presentation/FinishCamera.h"
#include "presentation/FinishPoses.h"
#include "presentation/FirstRaceHint.h"
#include "presentation/PopIn.h"
#include "presentation/RespawnCamera.h"
#include "presentation/ShopMarks.h"
#include "presentation/Toast.h"

namespace game {
// Each component is registered under a string equal to its class name. The string is separate from
// the C++ name, so renaming a class does not change it. A new presentation component needs a line
// here.
void registerPresentationTypes() {
  engine::registerType<FinishCamera>("FinishCamera");
  engine::registerType<FinishPoses>("FinishPoses");
  engine::registerType<FirstRaceHint>("FirstRaceHint");
  engine::registerType<PopIn>("PopIn");
  engine::registerType<RespawnCamera>("RespawnCamera");
  engine::registerType<ShopMarks>("ShopMarks");
  engine::registerType<Toast>("Toast");
}
}  // namespace game
