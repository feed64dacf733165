#pragma once
// Weak, generation-checked references to scene objects and components.
// A handle never keeps its target alive; `alive()` tells whether it still refers to a live one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Component;

namespace detail {
struct Slot {
  void* ptr = nullptr;
  uint32_t serial = 0;
};
/// Process-wide slot table; serials never repeat, so a stale handle never resolves.
class SlotTable {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t serial = 0;
  };
  Id acquire(void* p);
  void release(Id id);
  void* resolve(Id id) const {
    if (id.serial == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.serial == id.serial ? s.ptr : nullptr;
  }
  size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};
SlotTable& objectSlots();
SlotTable& componentSlots();
}  // namespace detail

/// Weak reference to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const SceneObject* o);  // NOLINT: implicit from a live object (or nullptr)
  SceneObject* get() const { return static_cast<SceneObject*>(detail::objectSlots().resolve(id_)); }
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  SceneObject* operator->() const { return get(); }
  SceneObject& operator*() const { return *get(); }
  bool operator==(const ObjectRef& o) const { return id_.index == o.id_.index && id_.serial == o.id_.serial; }
  bool isSet() const { return id_.serial != 0; }

 private:
  detail::SlotTable::Id id_;
};

/// Weak reference to a component of type T (T derives from Component).
template <class T>
class CompRef {
 public:
  CompRef() = default;
  CompRef(const T* c);  // NOLINT
  T* get() const { return static_cast<T*>(static_cast<Component*>(detail::componentSlots().resolve(id_))); }
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const CompRef& o) const { return id_.index == o.id_.index && id_.serial == o.id_.serial; }

 private:
  detail::SlotTable::Id id_;
};
}  // namespace engine
