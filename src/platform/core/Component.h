#pragma once
// Base of every component. The World calls the hooks at fixed moments:
//   onCreate   once, when the object first becomes active in the hierarchy
//   onEnable / onDisable   whenever the component becomes live (switched on and active) or stops
//   start      once, before the first step, when the component is first live
//   fixedUpdate (physics step), update (frame step), lateUpdate (late frame step): only while live
//   onContactEnded / onTriggerEntered: physics events after each simulation step, only while live
//   onDestroy  when removed (with its object or alone)
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace engine {
class SceneObject;
struct TypeInfo;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  // The base steps do nothing. Which steps a type has is found when it is registered
  // (registerType): the frame loops pass by a type that overrides none of a kind, so calling a
  // base step from an override changes nothing.
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}
  /// The body stopped touching `other` (the object carrying the other body, else its collider).
  virtual void onContactEnded(SceneObject& other) {}
  /// The body entered the trigger collider carried by `trigger`.
  virtual void onTriggerEntered(SceneObject& trigger) {}

  /// Switched on (the component's own flag).
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  /// Switched on, not removed, and its object active in the hierarchy.
  bool isLive() const { return live_; }
  bool isRemoved() const { return removed_; }
  bool started() const { return started_; }
  SceneObject& object() const { return *object_; }
  /// Registered type (name, fields, methods).
  const TypeInfo& type() const;
  detail::SlotTable::Id handleId() const { return id_; }

  /// Delayed call of a registered no-argument method by name, in scaled game seconds.
  void invoke(const std::string& method, float delay);
  /// Repeating call: first after `delay`, then every `interval` seconds.
  void invokeRepeating(const std::string& method, float delay, float interval);
  /// Cancels every pending delayed or repeating call of `method` on this component.
  void cancelInvoke(const std::string& method);
  bool isInvoking(const std::string& method) const;
  /// Starts a timed routine; its first step runs now. It ends with the component.
  void startRoutine(Routine r);

 private:
  friend class SceneObject;
  friend class World;
  friend class SceneLoader;
  friend class SceneBuilder;
  SceneObject* object_ = nullptr;
  detail::SlotTable::Id id_;
  mutable const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool removed_ = false;
  uint64_t seq_ = 0;     // registration order in the World
  std::vector<Routine> routines_;
};

template <class T>
CompRef<T>::CompRef(const T* c) {
  if (c) id_ = static_cast<const Component*>(c)->handleId();
}
}  // namespace engine
