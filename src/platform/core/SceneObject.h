#pragma once
// A node of the scene graph: name, tag, layer, active flag, parent, ordered children,
// a local transform and attached components. Objects are owned by the World.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {
class Component;
class World;
struct TypeInfo;

class SceneObject {
 public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // --- identity -------------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  /// Physics layer, 0..31.
  int layer() const { return layer_; }
  void setLayer(int l);
  ObjectRef ref() const { return ObjectRef(this); }
  detail::SlotTable::Id handleId() const { return id_; }
  World& world() const { return *world_; }

  // --- activity -------------------------------------------------------------------------
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool a);
  /// Marked for removal at the end of this frame (still reachable until then).
  bool isRemoving() const { return removing_; }
  bool keptAcrossLoads() const { return keep_; }

  // --- hierarchy ------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  /// Moves this object under `p` (nullptr: a root), appended as the last child.
  /// keepWorld keeps the world placement; otherwise the local values stay.
  void setParent(SceneObject* p, bool keepWorld = false);
  size_t childCount() const { return children_.size(); }
  /// Child by index, nullptr when out of range.
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<SceneObject*>& children() const { return children_; }
  /// Descendant by path "a/b/c" of child names (first match at each level), nullptr if none.
  SceneObject* findChild(const std::string& path) const;
  /// Path from the root, "Root/Child/Grandchild".
  std::string path() const;
  int siblingIndex() const;

  // --- transform ------------------------------------------------------------------------
  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& r);
  void setLocalScale(const Vec3& s);
  /// World-space position.
  Vec3 position() const;
  void setPosition(const Vec3& p);
  /// World-space rotation.
  Quat rotation() const;
  void setRotation(const Quat& r);
  /// Own axes in world space: forward +Z, up +Y, right +X.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  /// Local-to-world matrix (cached).
  const Mat4& worldMatrix() const;
  /// Moves by `delta` along the object's own axes (delta.x along right, y up, z forward).
  void translateSelf(const Vec3& delta);
  /// Rotates by Euler angles (degrees) about the world axes.
  void rotateWorld(const Vec3& eulerDeg);
  /// Counts every change of this object's own transform (physics uses it to sync bodies).
  uint64_t transformVersion() const { return version_; }
  /// Sets the world pose without bumping its world's transform epoch (physics writing its
  /// results back).
  void setWorldPoseFromPhysics(const Vec3& p, const Quat& r);

  // --- components -----------------------------------------------------------------------
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// First live component of type T (or derived), nullptr if none.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (!componentRemoved(*c)) {
        // A component of exactly this type needs no walk of the class tree (runners ask each step).
        if (componentIsExactly(*c, typeid(T))) return static_cast<T*>(c.get());
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!componentRemoved(*c))
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First component in this object or its descendants (depth first), active or not.
  template <class T>
  T* getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  /// Adds a component; its creation handler runs now if the object is active in the hierarchy.
  template <class T>
  T& add() {
    auto p = std::make_unique<T>();
    T& ref = *p;
    attach(std::move(p));
    return ref;
  }
  Component& add(const TypeInfo& type);
  /// Attaches an already built component (the scene loader sets its fields first).
  Component& attach(std::unique_ptr<Component> c);

 private:
  friend class World;
  friend class Component;
  friend class SceneLoader;
  friend class SceneBuilder;
  SceneObject(World& w, std::string name);
  static bool componentRemoved(const Component& c);
  static bool componentIsExactly(const Component& c, const std::type_info& t);
  void markDirty();
  void refreshActive(bool parentActive);

  World* world_;
  detail::SlotTable::Id id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set once linked into the world
  bool removing_ = false;
  bool keep_ = false;
  bool linked_ = false;  // roots only: part of the world (not a loader's staging tree)
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_m_{1};
  mutable bool dirty_ = true;
  // The inverse of world_m_, kept while world_m_ stands (children placed in world space ask for
  // it every physics step).
  mutable Mat4 worldInv_{1};
  mutable bool worldInvValid_ = false;
  const Mat4& worldInverse() const;
  uint64_t version_ = 0;
  uint64_t movedRound_ = 0;  // World::movedRound_ when last noted as moved
  std::vector<std::unique_ptr<Component>> components_;
};

inline ObjectRef::ObjectRef(const SceneObject* o) {
  if (o) id_ = o->handleId();
}
}  // namespace engine
