// The city the course runs through: blocks beside the roofs whose bodies go down into the fog, and
// a skyline of towers far out; and the outline that picks the player's runner out of the field.
// Both are drawing only: nothing here reaches physics, rays or the simulator's dumps.
#include "platform/gfx/Presentation.h"
#include "presentation/Presentation.h"
#include "runner/CourseVocabulary.h"

namespace game {
void registerCityLooks(engine::Presentation& p) {
  engine::BackdropStyle city;
  city.enabled = true;
  // The course's concrete, a shade cooler and darker, so the roofs the runners use stand out.
  city.palette = {{0.66f, 0.64f, 0.62f, 1}, {0.56f, 0.60f, 0.68f, 1}, {0.70f, 0.56f, 0.48f, 1},
                  {0.62f, 0.63f, 0.62f, 1}, {0.50f, 0.55f, 0.64f, 1}, {0.74f, 0.69f, 0.58f, 1}};
  city.farColor = {0.66f, 0.72f, 0.84f, 1};
  city.pattern = float(engine::Pattern::Windows);
  // Blocks next to the course mostly stay below the camera, which looks over them to the skyline.
  city.nearTop = {-7, 4};
  city.midTop = {-3, 16};
  // Coarse lots: every block is a box the frame pays for, and the fog softens the rest.
  city.nearPitch = 20;
  city.nearReach = 60;
  city.midPitch = 36;
  city.midReach = 150;
  city.farPitch = 55;
  city.roofDetail = 0.25f;
  city.seed = 17;
  p.setBackdrop(city);

  // The player's runner: a line round its figure in the colour of its ring, which no AI runner has.
  p.setOutline(course::PlayerName, {0.2f, 0.95f, 1.0f}, 3.f);
  // Runners the camera catches up with, or that stand beside it at the start, fade out as they
  // come within a few units of it instead of filling the bottom corners.
  p.setNearFade(course::PlayerName, 8.f);
}
}  // namespace game
