/*
 * Helpers that accept a missing object: lookups then return nullptr and setters do nothing, so
 * calls can be nested, as in tint(at(list, i), c), without checks between them. The number parser
 * stands apart from these.
 */
#include "progress/SceneParts.h"

#include <charconv>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace game {

engine::SceneObject* at(const std::vector<engine::ObjectRef>& list, int i) {
  if (i < 0 || size_t(i) >= list.size()) return nullptr;
  return list[size_t(i)].get();
}

engine::Animator* animatorOf(engine::SceneObject* o) {
  return o ? o->getInChildren<engine::Animator>() : nullptr;
}

void setActive(engine::SceneObject* o, bool active) {
  if (o) o->setActive(active);
}

engine::Button* buttonOf(engine::SceneObject* o) { return o ? o->get<engine::Button>() : nullptr; }
engine::Image* imageOf(engine::SceneObject* o) { return o ? o->get<engine::Image>() : nullptr; }

void setInteractable(engine::SceneObject* o, bool interactable) {
  if (auto* b = buttonOf(o)) b->interactable = interactable;
}

void tint(engine::SceneObject* o, const engine::Color& c) {
  if (auto* img = imageOf(o)) img->color = c;
}

void moveCameraToX(engine::SceneObject* camera, const engine::SceneObject* target) {
  if (!camera || !target) return;
  engine::Vec3 p = camera->position();
  p.x = target->position().x;
  camera->setPosition(p);
}

// Trims spaces and tabs, then demands that from_chars consume all the rest: " 42 " gives 42, while
// "42x", "4 2", "+5" and a number too large for int give empty.
std::optional<int> parseWholeNumber(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  // Testing b is enough, since both searches fail together on an empty or blank text.
  if (b == std::string::npos) return std::nullopt;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  int v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return v;
}
}  // namespace game
