#pragma once
// The running game world: owns every scene object, drives the lifecycle and the frame order,
// and loads scenes by build index. One World is current per process (tests make their own).
//
// Frame order: fixed physics steps (each: every live component's fixedUpdate, then each System's
// simulate, which delivers physics events), delayed calls and routines that are due, update,
// lateUpdate, then removals and a pending scene load take effect, then the preference store flushes.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace engine {
class World;

/// An engine service stepped with the world (physics).
class System {
 public:
  virtual ~System() = default;
  /// The world this system was added to.
  World& world() const { return *world_; }
  /// Before the components' physics steps of one fixed step.
  virtual void beforeFixedStep(float dt) {}
  /// One simulation step of dt seconds, followed by its events.
  virtual void simulate(float dt) {}
  /// After the frame's removals took effect.
  virtual void endOfFrame() {}
  /// The old scene is gone (kept objects remain); the new one is about to be built.
  virtual void sceneUnloaded() {}

 private:
  friend class World;
  World* world_ = nullptr;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  /// The current world (the most recently constructed one still alive).
  static World& current();
  static World* currentOrNull();

  // --- objects --------------------------------------------------------------------------
  /// New active object under `parent` (nullptr: a root).
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  /// Removes the object and its descendants at the end of the frame.
  void destroy(SceneObject& o);
  /// Removes one component: it stops at once and is freed at the end of the frame.
  void destroy(Component& c);
  /// Keeps a root object (and its subtree) across scene loads.
  void keepAcrossLoads(SceneObject& o);
  const std::vector<SceneObject*>& roots() const { return roots_; }
  /// First active object with this name, depth first in scene order.
  SceneObject* find(const std::string& name) const;
  /// Object by path of names from a root ("Canvas/Panel"), active or not.
  SceneObject* findPath(const std::string& path) const;
  /// Every active object with this tag, in scene order.
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  /// Every component of kind T on an active object, switched on or off, in creation order.
  template <class T>
  std::vector<T*> findAll() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (!c->removed_ && c->object_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* findFirst() const {
    for (Component* c : components_)
      if (!c->removed_ && c->object_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  /// Visits every object depth first (active or not).
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;
  size_t objectCount() const { return objectCount_; }

  // --- templates and scenes -------------------------------------------------------------
  TemplateLibrary& templates() { return templates_; }
  /// Copies a template under `parent` with the template's own local placement.
  SceneObject& instantiate(const Template& t, SceneObject* parent);
  /// Scene files by build index (index 0: the race scene).
  void setBuildScenes(std::vector<std::string> files) { buildScenes_ = std::move(files); }
  const std::vector<std::string>& buildScenes() const { return buildScenes_; }
  /// Requests a load of scene `index`; it takes effect at the end of the frame.
  void loadScene(int index);
  /// Builds scene `index` at once, next to whatever the world holds (start-up, tests); a reload
  /// that replaces the old scene is loadScene(). Throws SceneError; nothing is built on failure.
  void loadSceneNow(int index);
  int currentScene() const { return currentScene_; }
  /// A check every scene must pass before it joins the world: given the built (unlinked) roots,
  /// returns why the scene cannot run, or "" when it can. The load fails with that reason.
  using SceneCheck = std::function<std::string(const std::vector<SceneObject*>& roots)>;
  void setSceneCheck(SceneCheck fn) { sceneCheck_ = std::move(fn); }
  /// Removes every object not kept across loads (used by scene loading).
  void unloadScene();

  // --- time -----------------------------------------------------------------------------
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  /// Advances one frame of `realDt` unscaled seconds.
  void frame(float realDt);
  /// Called at the end of every frame (after removals); the preference store flushes here.
  void setEndOfFrameHook(std::function<void()> fn) { endOfFrameHook_ = std::move(fn); }
  /// Called once per frame right before the frame steps, with the frame's durations set
  /// (input: controls held down are pressed here).
  void setBeforeUpdateHook(std::function<void()> fn) { beforeUpdateHook_ = std::move(fn); }

  /// Bumped by every pose change of an object of this world except physics writing its
  /// results back: equal epochs mean no transform was set in between.
  uint64_t transformEpoch() const { return transformEpoch_; }
  /// The objects whose own pose was set since the last call, each once, with the same exception
  /// (their descendants moved with them), so that a consumer need not compare every object. False
  /// when the list does not tell every move (an object in it was freed, or nobody took it for
  /// long): then any object may have moved.
  bool takeMovedObjects(std::vector<SceneObject*>& out);
  /// Bumped by every layer change of an object of this world.
  uint64_t layerEpoch() const { return layerEpoch_; }

  // --- events ---------------------------------------------------------------------------
  /// The world's channel of named game events (kept across scene loads).
  EventChannel& events() { return events_; }
  const EventChannel& events() const { return events_; }

  // --- systems --------------------------------------------------------------------------
  System& addSystem(std::unique_ptr<System> s);
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneLoader;
  friend class SceneBuilder;
  SceneObject& makeObject(std::string name);  // unlinked, inactive, for the loader
  void linkRoot(SceneObject& o);
  void unlinkRoot(SceneObject& o);
  void registerComponent(Component& c);
  void routinesStarted(Component& c);
  void refreshStepLists();
  void loadSceneFrom(int index, const std::function<void()>& beforeLink);
  void updateLive(Component& c);
  void runStarts();
  void runRoutines(double until);
  void flushRemovals();
  void freeObject(SceneObject* o);
  void noteMoved(SceneObject& o);

  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;     // creation order
  // Subsets of components_ in the same order, so the frame loops touch only the components that
  // take part: those with a fixedUpdate / update / lateUpdate of their own, and those holding
  // routines (a holder whose routines ended stays until the next removal).
  std::vector<Component*> stepLists_[3];
  bool stepListsDirty_ = true;
  std::vector<Component*> routineHolders_;
  size_t routinePos_ = 0;  // index in routineHolders_ while runRoutines walks it
  bool inRoutines_ = false;
  uint64_t nextSeq_ = 1;
  uint64_t removals_ = 0;  // flushes that freed components
  std::vector<Component*> pendingStart_;
  std::vector<SceneObject*> removeObjects_;
  std::vector<Component*> removeComponents_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::string> buildScenes_;
  TemplateLibrary templates_;
  Clock clock_;
  EventChannel events_{&clock_};
  std::function<void()> endOfFrameHook_;
  std::function<void()> beforeUpdateHook_;
  SceneCheck sceneCheck_;
  size_t objectCount_ = 0;
  uint64_t transformEpoch_ = 1;
  std::vector<SceneObject*> moved_;  // see takeMovedObjects
  uint64_t movedRound_ = 1;          // objects noted in this round carry it (SceneObject::movedRound_)
  bool movedLost_ = false;
  bool physicsPose_ = false;  // physics is writing a body's pose back: not a move to note
  uint64_t layerEpoch_ = 1;
  // Scene files parsed by this world's loader, by path (parsing dominates a reload).
  struct ParsedFile {
    std::filesystem::file_time_type mtime;
    json node;
  };
  std::map<std::string, ParsedFile> parsedScenes_;
  int currentScene_ = -1;
  int pendingScene_ = -1;
  World* previous_ = nullptr;
};

/// Shorthand for World::current().
inline World& world() { return World::current(); }
}  // namespace engine
