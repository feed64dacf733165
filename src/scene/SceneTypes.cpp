/*
 * Registers this directory's component types with the reflection system in one call.
 */
#include "GameTypes.h"
#include "platform/core/Reflection.h"
#include "scene/CameraFollow.h"
#include "scene/Test.h"
#include "scene/TestScript.h"
#include "scene/aud.h"
#include "scene/yidong.h"

namespace game {
// Component types of src/scene/ register here.
void registerSceneTypes() {
  // The string is the registered name, given separately from the class, so renaming the class
  // alone leaves it unchanged.
  engine::registerType<CameraFollow>("CameraFollow");
  engine::registerType<aud>("aud");
  engine::registerType<yidong>("yidong");
  engine::registerType<TestScript>("TestScript");
  engine::registerType<Test>("Test");
}
}  // namespace game
