#include "GameTypes.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Widgets.h"

namespace game {
void registerAllTypes() {
  engine::registerPhysicsTypes();
  engine::registerAnimTypes();
  engine::registerFxTypes();
  engine::registerUiTypes();
  engine::registerGfxTypes();
  registerRunnerTypes();
  registerRacerTypes();
  registerRaceTypes();
  registerProgressTypes();
  registerHostTypes();
  registerSceneTypes();
  registerPresentationTypes();
}
}  // namespace game
