// The player's runner: dressing in the saved character and bracelets.
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "prefkeys/PrefKeys.h"
#include "runner/CourseVocabulary.h"
#include "runner/Player.h"

namespace game {
namespace {
using handbones::kLeftHandPath;
using handbones::kRightHandPath;

/// A saved index used on a template array: outside the array it falls back to 0 (one log
/// line when `report`). Returns nullptr when the array holds no usable template.
const engine::Template* pick(const std::vector<engine::TemplateRef>& list, int saved, const char* key, bool report) {
  size_t i = 0;
  if (saved >= 0 && size_t(saved) < list.size()) {
    i = size_t(saved);
  } else if (report) {
    engine::Log::write(std::string("Player: saved \"") + key + "\" = " + std::to_string(saved) + " is outside the " +
                       std::to_string(list.size()) + " templates; using index 0");
  }
  return i < list.size() ? list[i].tpl : nullptr;
}
}  // namespace

void Player::ChangeCH() {
  engine::World& w = engine::world();
  engine::SceneObject* holder = object().child(runnerlayout::kModelHolder);
  const engine::Template* character = pick(players, prefkeys::Selected.get(0), "Selected", true);
  if (!holder || !character) {
    engine::Log::write("Player '" + object().path() + "': " + (holder ? "no character template" : "no model holder") +
                       "; the runner keeps its model");
    return;
  }
  engine::SceneObject& model = w.instantiate(*character, holder);
  // The model worn until now is the holder's child 1. Skip a model already on its way out
  // (a second dressing in the same frame), so that two calls never leave two models behind.
  for (size_t i = runnerlayout::kModel; i < holder->childCount(); ++i) {
    engine::SceneObject* old = holder->child(i);
    if (old == &model) break;
    if (!old->isRemoving()) {
      w.destroy(*old);
      break;
    }
  }

  engine::SceneObject* left = model.findChild(kLeftHandPath);
  lefthand = engine::ObjectRef(left);
  engine::SceneObject* right = model.findChild(kRightHandPath);
  righthand = engine::ObjectRef(right);
  if (!left) engine::Log::write("Player: character '" + model.name() + "' has no left hand bone; no bracelet on that wrist");
  if (!right) engine::Log::write("Player: character '" + model.name() + "' has no right hand bone; no bracelet on that wrist");

  const engine::Template* bracelet = pick(Breclets, prefkeys::Selectedbrec.get(0), "Selectedbrec", true);
  if (!bracelet) {
    engine::Log::write("Player: no bracelet template; the runner wears none");
    return;
  }
  if (left) w.instantiate(*bracelet, left);
  // The second wrist reads the saved choice again.
  if (const engine::Template* again = pick(Breclets, prefkeys::Selectedbrec.get(0), "Selectedbrec", false); right && again)
    w.instantiate(*again, right);
}
}  // namespace game
