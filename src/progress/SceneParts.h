#pragma once
// Small guarded accessors that the shop and the loot panel share: they reach widgets and
// animation controllers on scene objects that the scene data sets up, and never index past a list.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {
class Animator;
class Button;
class Image;
class SceneObject;
}  // namespace engine

namespace game {

/// The entry `i` of an object list, or nullptr when `i` is outside the list or the entry is gone.
engine::SceneObject* at(const std::vector<engine::ObjectRef>& list, int i);

/// The animation controller of a figure or chest part: on the object itself, else the first one
/// below it. nullptr when there is none.
engine::Animator* animatorOf(engine::SceneObject* o);

/// Sets the active flag when the object exists.
void setActive(engine::SceneObject* o, bool active);

/// The UI button on the object, or nullptr.
engine::Button* buttonOf(engine::SceneObject* o);
/// The image on the object, or nullptr.
engine::Image* imageOf(engine::SceneObject* o);

/// Makes the object's button (non-)interactable when it has one.
void setInteractable(engine::SceneObject* o, bool interactable);
/// Tints the object's image when it has one.
void tint(engine::SceneObject* o, const engine::Color& c);

/// Moves `camera` to the world x of `target`, keeping the camera's own y and z.
void moveCameraToX(engine::SceneObject* camera, const engine::SceneObject* target);

/// The whole decimal number in `text` (surrounding spaces allowed); empty when it holds none.
std::optional<int> parseWholeNumber(const std::string& text);
}  // namespace game
