/*
 * Rebuilds the engine's presentation registry from empty, so a repeated call does not pile up
 * entries.
 */
#include "presentation/Presentation.h"

#include "platform/gfx/Presentation.h"

namespace game {
void registerPresentation() {
  engine::Presentation& p = engine::presentation();
  p.clear();
  registerCourseLooks(p);
  registerCityLooks(p);
  registerRunnerPoses(p);
  registerControls(p);
}
}  // namespace game
