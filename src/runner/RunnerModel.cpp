/*
 * Finds a runner's model by its place in the object tree and passes animation parameters to its
 * Animator, tolerating the absence of either.
 */
#include "runner/RunnerModel.h"

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "runner/CourseVocabulary.h"

namespace game {

engine::SceneObject* findRunnerModel(const engine::SceneObject& root) {
  engine::SceneObject* holder = root.child(runnerlayout::kModelHolder);
  return holder ? holder->child(runnerlayout::kModel) : nullptr;
}

// A live reference is kept even if another model now sits in the tree; the switch waits until the
// old one is gone.
void refreshRunnerModel(engine::ObjectRef& model, const engine::SceneObject& root) {
  if (!model.alive()) model = engine::ObjectRef(findRunnerModel(root));
}

// Looks the Animator up once, so an instance does not follow a later model change.
ModelAnimator::ModelAnimator(const engine::ObjectRef& model) {
  if (engine::SceneObject* m = model.get()) anim_ = m->get<engine::Animator>();
}

bool ModelAnimator::getBool(const char* name) const { return anim_ && anim_->getBool(name); }
void ModelAnimator::setBool(const char* name, bool v) const {
  if (anim_) anim_->setBool(name, v);
}
void ModelAnimator::setFloat(const char* name, float v) const {
  if (anim_) anim_->setFloat(name, v);
}
void ModelAnimator::fire(const char* trigger) const {
  if (anim_) anim_->setTrigger(trigger);
}
}  // namespace game
