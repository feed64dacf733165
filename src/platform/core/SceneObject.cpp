/*
 * Implements the objects of the scene tree: active state, parent links, cached transforms and
 * attached components. Pose changes write the local pose and end in markDirty(), which flags the
 * subtree; worldMatrix() and worldInverse() recompute on demand and cache the result. Active state
 * flows from parent to children through refreshActive(), which has the world update an object's
 * components when its state flips. Counters in the object and the world record that layers or
 * transforms changed.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {
SceneObject::SceneObject(World& w, std::string name) : world_(&w), name_(std::move(name)) {
  id_ = detail::objectSlots().acquire(this);
}

SceneObject::~SceneObject() { detail::objectSlots().release(id_); }

bool SceneObject::componentRemoved(const Component& c) { return c.removed_; }
bool SceneObject::componentIsExactly(const Component& c, const std::type_info& t) { return typeid(c) == t; }

void SceneObject::setLayer(int l) {
  const int layer = l < 0 ? 0 : (l > 31 ? 31 : l);
  if (layer == layer_) return;
  layer_ = layer;
  ++world_->layerEpoch_;
}

void SceneObject::setActive(bool a) {
  if (activeSelf_ == a) return;
  activeSelf_ = a;
  // Only objects linked into the world take part in the lifecycle.
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  // An unlinked tree only records the flag; refreshActive() applies it when the tree is linked.
  if (!root->linked_) return;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loops: handlers may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) world_->updateLive(*components_[i]);
  }
  // Runs even when this object did not flip; each child compares against its own state, so
  // components of unchanged objects get no updateLive() call.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
  if (p == parent_) return;
  // Starts at `p` itself, so parenting an object to itself is refused along with any descendant;
  // either would close a loop that the upward walks never leave.
  for (SceneObject* a = p; a; a = a->parent_)
    if (a == this) {
      Log::write("scene: cannot parent '" + name_ + "' under its own descendant");
      return;
    }
  // Copied before the links change, because worldMatrix() returns a reference to a cache that is
  // recomputed under the new parent.
  const Mat4 oldWorld = worldMatrix();
  const bool wasRoot = parent_ == nullptr;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (wasRoot) {
    world_->unlinkRoot(*this);
  }
  parent_ = p;
  if (p)
    p->children_.push_back(this);
  else
    world_->linkRoot(*this);
  if (keepWorld) {
    const Mat4 parentInv = p ? p->worldInverse() : Mat4(1);
    // With an unrotated, unscaled parent at x = 4 and the object at world x = 10, the new local x
    // is 6.
    const Mat4 local = parentInv * oldWorld;
    localPos_ = Vec3(local[3]);
    Vec3 s(glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2])));
    localScale_ = s;
    glm::mat3 r(Vec3(local[0]) / s.x, Vec3(local[1]) / s.y, Vec3(local[2]) / s.z);
    localRot_ = glm::normalize(glm::quat_cast(r));
  }
  markDirty();
  refreshActive(p ? p->activeInHierarchy_ : true);
}

// The first child with a matching name is taken at each step and never revisited: with two
// children "A", "A/B" gives null if only the second one holds "B".
SceneObject* SceneObject::findChild(const std::string& path) const {
  const SceneObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    const SceneObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    cur = next;
    if (end == path.size()) break;
    start = end + 1;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* a = parent_; a; a = a->parent_) p = a->name_ + "/" + p;
  return p;
}

int SceneObject::siblingIndex() const {
  const auto& sib = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(sib.begin(), sib.end(), this);
  return it == sib.end() ? -1 : int(it - sib.begin());
}

void SceneObject::markDirty() {
  ++version_;
  ++world_->transformEpoch_;
  world_->noteMoved(*this);
  // Descendants' world matrices depend on ours.
  dirty_ = true;
  if (children_.empty()) return;
  thread_local std::vector<SceneObject*> stack;  // reused: this runs for every pose change
  stack.assign(1, this);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // This holds because worldMatrix() cleans the ancestors before the object itself, so a clean
    // object never sits below a dirty one. `this` is exempt since it was flagged just above.
    if (o->dirty_ && o != this) continue;  // already dirty: its subtree is too
    o->dirty_ = true;
    for (auto* c : o->children_) stack.push_back(c);
  }
}

void SceneObject::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  markDirty();
}
void SceneObject::setLocalRotation(const Quat& r) {
  localRot_ = glm::normalize(r);
  markDirty();
}
void SceneObject::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& SceneObject::worldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then translation: unrotated, with scale 2 and position x
    // = 5, local x = 1 lands at 7.
    Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
    world_m_ = parent_ ? parent_->worldMatrix() * local : local;
    dirty_ = false;
    worldInvValid_ = false;
  }
  return world_m_;
}

const Mat4& SceneObject::worldInverse() const {
  // Has to come first: a recompute in worldMatrix() clears worldInvValid_, so testing the flag
  // earlier could return an outdated inverse.
  const Mat4& m = worldMatrix();
  if (!worldInvValid_) {
    worldInv_ = glm::inverse(m);
    worldInvValid_ = true;
  }
  return worldInv_;
}

Vec3 SceneObject::position() const { return Vec3(worldMatrix()[3]); }

void SceneObject::setPosition(const Vec3& p) {
  if (parent_)
    localPos_ = Vec3(parent_->worldInverse() * Vec4(p, 1));
  else
    localPos_ = p;
  markDirty();
}

Quat SceneObject::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void SceneObject::setRotation(const Quat& r) {
  // Solves parent * local = r for the local part; with no parent the two are the same.
  localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
  markDirty();
}

// The delta runs along the object's own axes and is not scaled: after a 90 degree turn about Y,
// (0, 0, 1) moves it along world +X.
void SceneObject::translateSelf(const Vec3& delta) { setPosition(position() + rotation() * delta); }

void SceneObject::rotateWorld(const Vec3& eulerDeg) { setRotation(quatFromEulerDegrees(eulerDeg) * rotation()); }

void SceneObject::setWorldPoseFromPhysics(const Vec3& p, const Quat& r) {
  const uint64_t epoch = world_->transformEpoch_;
  world_->physicsPose_ = true;
  setPosition(p);
  setRotation(r);
  world_->physicsPose_ = false;
  // Both setters raise the epoch through markDirty(), say from 7 to 9, and this puts it back to 7;
  // version_ keeps its two steps.
  world_->transformEpoch_ = epoch;  // statics need no re-check for a body's own motion
}

Component& SceneObject::add(const TypeInfo& type) { return attach(type.create()); }

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  world_->registerComponent(ref);
  world_->updateLive(ref);
  return ref;
}
}  // namespace engine
