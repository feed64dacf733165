#pragma once
// The runner model (child 1 of the model holder) and the parameters of its animation
// controller. Shared by the player's runner and the AI runners.
#include "platform/core/Handle.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

namespace game {

/// Child 1 of child 0 of the runner's root, or nullptr when the structure is incomplete.
engine::SceneObject* findRunnerModel(const engine::SceneObject& root);

/// The model check at the start of every physics step: when `model` no longer refers to a
/// live object (never set, or removed since), fetch the model from its place again.
void refreshRunnerModel(engine::ObjectRef& model, const engine::SceneObject& root);

/// Parameters of the model's animation controller. A model without a controller (or no
/// model) reads every bool as false and ignores writes, so a broken model never stops a runner.
class ModelAnimator {
 public:
  explicit ModelAnimator(const engine::ObjectRef& model);
  bool getBool(const char* name) const;
  void setBool(const char* name, bool v) const;
  void setFloat(const char* name, float v) const;
  void fire(const char* trigger) const;
  engine::Animator* get() const { return anim_; }

 private:
  engine::Animator* anim_ = nullptr;
};
}  // namespace game
