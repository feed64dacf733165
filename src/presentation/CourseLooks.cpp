// The course's colours and patterns. Pieces are told apart as the runners tell them apart: by
// name prefix (climbable pieces), by layer (pads, obstacles, the finish) and by exact name.
#include "platform/gfx/Presentation.h"
#include "presentation/Presentation.h"
#include "runner/CourseVocabulary.h"

namespace game {
namespace {
using engine::Look;
using engine::LookRule;
using engine::Pattern;

Look look(engine::Vec4 color, Pattern pattern = Pattern::None, float emissive = 0) {
  Look l;
  l.palette = {color};
  l.pattern = pattern;
  l.emissive = emissive;
  return l;
}
void byName(engine::Presentation& p, const char* name, Look l) { p.addLook({LookRule::Match::Name, name, -1, std::move(l)}); }
void byPrefix(engine::Presentation& p, const char* name, Look l) {
  p.addLook({LookRule::Match::NamePrefix, name, -1, std::move(l)});
}
void byLayer(engine::Presentation& p, int layer, Look l) { p.addLook({LookRule::Match::Layer, "", layer, std::move(l)}); }
}  // namespace

void registerCourseLooks(engine::Presentation& p) {
  // The fog below the roofs: a cloud layer; blob shadows never land on it.
  Look fog;
  fog.cloudLayer = true;
  fog.receivesShadows = false;
  byName(p, course::VerticalFog, fog);

  Look concrete = look({0.78f, 0.74f, 0.68f, 1}, Pattern::Windows);
  concrete.palette = {{0.78f, 0.74f, 0.68f, 1}, {0.64f, 0.68f, 0.74f, 1}, {0.80f, 0.62f, 0.50f, 1},
                      {0.70f, 0.70f, 0.66f, 1}, {0.58f, 0.62f, 0.70f, 1}, {0.86f, 0.80f, 0.66f, 1}};
  concrete.anchorsBackdrop = true;  // the city keeps clear of the roofs and follows them
  byPrefix(p, course::Building, concrete);
  byPrefix(p, course::Grilling, look({0.36f, 0.40f, 0.46f, 1}, Pattern::Stripes));
  byPrefix(p, course::ConstructionProp, look({0.95f, 0.70f, 0.15f, 1}, Pattern::Stripes));
  byPrefix(p, course::RoofEntranceProp, look({0.72f, 0.36f, 0.28f, 1}));

  byLayer(p, course::kLayerSlide, look({0.95f, 0.38f, 0.20f, 1}, Pattern::Stripes));
  byLayer(p, course::kLayerVault, look({0.25f, 0.62f, 0.70f, 1}));
  byLayer(p, course::kLayerBoostPad, look({0.30f, 1.00f, 0.55f, 1}, Pattern::Stripes, 0.45f));
  // The finish gate: a see-through chequered curtain that shadows fall through.
  Look finish = look({1, 1, 1, 0.55f}, Pattern::Checker);
  finish.drawTrigger = true;
  finish.shadowsPass = true;
  // Clears as the camera reaches it: the finish moment, a few metres past it, looks through it
  // with no trace of the chequers left.
  finish.nearFade = 30;
  byLayer(p, course::kLayerFinish, finish);

  Look gate = look({0.30f, 0.80f, 1.00f, 0.35f}, Pattern::None, 0.45f);
  gate.drawTrigger = true;
  byName(p, course::SpeedGate, gate);

  p.setDefaultLook(look({0.70f, 0.70f, 0.72f, 1}));
}
}  // namespace game
