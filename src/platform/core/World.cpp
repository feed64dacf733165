/*
 * Steps the game one frame at a time and keeps objects, component lists and clock in agreement
 * while handlers change them. Components become live through updateLive, then wait in
 * pendingStart_ until runStarts lets them join the step loops. Destroying only marks and queues;
 * flushRemovals later runs the remaining handlers, strips raw pointers from the lists and frees
 * the memory. The removals_ counter tells a loop in progress that such a flush happened underneath
 * it. A requested scene load runs after the frame's own flush.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"

namespace engine {
namespace {
World* g_current = nullptr;
}

World::World() {
  // Remembers the world that was current, so that the destructor can hand the role back.
  previous_ = g_current;
  g_current = this;
}

World::~World() {
  // Tear down every object (kept ones too); handlers see a consistent world while it happens.
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) destroy(*r);
  // Systems outlive this flush, so onDisable and onDestroy handlers can still reach them.
  flushRemovals();
  systems_.clear();
  if (g_current == this) g_current = previous_;
}

World& World::current() { return *g_current; }
World* World::currentOrNull() { return g_current; }

SceneObject& World::makeObject(std::string name) {
  auto* o = new SceneObject(*this, std::move(name));
  ++objectCount_;
  return *o;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  SceneObject& o = makeObject(std::move(name));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    // A child starts with its parent's effective state, so one created under an inactive parent is
    // not active in the hierarchy; a root has no ancestor and gets true.
    o.refreshActive(parent->activeInHierarchy_);
  } else {
    linkRoot(o);
    o.refreshActive(true);
  }
  return o;
}

void World::linkRoot(SceneObject& o) {
  o.linked_ = true;
  roots_.push_back(&o);
}

void World::unlinkRoot(SceneObject& o) {
  o.linked_ = false;
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
}

void World::registerComponent(Component& c) {
  // Numbers only grow, so components_ is sorted by seq_, which the binary search in
  // routinesStarted relies on. The number must be set before that call.
  c.seq_ = nextSeq_++;
  components_.push_back(&c);
  stepListsDirty_ = true;
  if (!c.routines_.empty()) routinesStarted(c);
}

void World::routinesStarted(Component& c) {
  // Keep registration order; a holder added behind the walk's position waits for the next pass,
  // one ahead of it runs in this pass, as in a walk over every component.
  auto it = std::lower_bound(routineHolders_.begin(), routineHolders_.end(), c.seq_,
                             [](const Component* x, uint64_t seq) { return x->seq_ < seq; });
  if (it != routineHolders_.end() && *it == &c) return;
  const size_t at = size_t(it - routineHolders_.begin());
  routineHolders_.insert(it, &c);
  // Keeps the walk on the same component after the insert. With holders 2, 5, 9 and the walk at
  // index 1 (5), adding 3 lands at index 1 and the position moves to 2, still 5; adding 7 lands at
  // index 2, ahead of the walk, and leaves the position alone.
  if (inRoutines_ && at <= routinePos_) ++routinePos_;
}

// Rebuilds from components_, so each list keeps creation order. Disabled and not yet started
// components are listed too; the frame loops test live_ and started_ for each one.
void World::refreshStepLists() {
  stepListsDirty_ = false;
  const uint8_t bits[3] = {TypeInfo::kFixedUpdate, TypeInfo::kUpdate, TypeInfo::kLateUpdate};
  for (auto& l : stepLists_) l.clear();
  for (Component* c : components_) {
    const uint8_t has = c->type().steps;
    for (int k = 0; k < 3; ++k)
      if (has & bits[k]) stepLists_[k].push_back(c);
  }
}

// Brings a component in line with its enabled and active state: onCreate once, then onEnable or
// onDisable on a change. Each flag is set before its handler runs, so a nested call does not
// repeat the handler.
void World::updateLive(Component& c) {
  if (c.removed_) return;
  SceneObject& o = *c.object_;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.onCreate();
    if (c.removed_ || !o.activeInHierarchy_) return;  // the handler removed or hid it
  }
  const bool live = c.created_ && c.enabled_ && o.activeInHierarchy_;
  if (live == c.live_) return;
  c.live_ = live;
  if (live) {
    c.onEnable();
    // A component switched off and on again before its start is queued twice; runStarts skips the
    // second entry through started_.
    if (!c.started_) pendingStart_.push_back(&c);
  } else {
    c.onDisable();
  }
}

// Marks the whole subtree but queues only its top. No handler runs here; that waits for
// flushRemovals, and a second call on any marked object does nothing.
void World::destroy(SceneObject& o) {
  if (o.removing_) return;
  std::vector<SceneObject*> stack{&o};
  while (!stack.empty()) {
    SceneObject* x = stack.back();
    stack.pop_back();
    x->removing_ = true;
    for (auto* c : x->children_) stack.push_back(c);
  }
  removeObjects_.push_back(&o);
}

void World::destroy(Component& c) {
  if (c.removed_) return;
  if (c.live_) {
    c.live_ = false;
    c.onDisable();
  }
  c.removed_ = true;
  c.routines_.clear();
  for (auto& call : clock_.calls_)
    if (call.target.get() == &c) call.due = -1e300;  // dropped at the next runDue
  if (c.created_) c.onDestroy();
  // The object still owns the component until flushRemovals, so lookups before then have to test
  // removed_.
  removeComponents_.push_back(&c);
}

void World::keepAcrossLoads(SceneObject& o) {
  // unloadScene tests keep_ on roots only, so a child must first become a root; passing true
  // preserves its world placement.
  if (o.parent_) o.setParent(nullptr, true);
  o.keep_ = true;
}

SceneObject* World::find(const std::string& name) const {
  // Roots and children are pushed in reverse, so the stack pops them in scene order.
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skipping here drops the whole subtree, since nothing below an inactive object is active.
    // Objects queued for removal keep their active state and can still be found.
    if (!o->activeInHierarchy_) continue;
    if (o->name_ == name) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

SceneObject* World::findPath(const std::string& path) const {
  const auto slash = path.find('/');
  // For "Canvas/Panel" the head is "Canvas" and the rest "Panel". Without a slash, substr takes
  // the whole path. If several roots share the name, the next is tried when the rest is not found
  // under the first.
  const std::string head = path.substr(0, slash);
  for (SceneObject* r : roots_)
    if (r->name_ == head) {
      if (slash == std::string::npos) return r;
      if (SceneObject* c = r->findChild(path.substr(slash + 1))) return c;
    }
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  forEachObject([&](SceneObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

// Children are read after fn returns, so those fn adds to the visited object are visited too;
// roots are copied up front, so new ones are not.
void World::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    fn(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

SceneObject& World::instantiate(const Template& t, SceneObject* parent) {
  return SceneLoader(*this).instantiate(t, parent);
}

System& World::addSystem(std::unique_ptr<System> s) {
  s->world_ = this;
  systems_.push_back(std::move(s));
  return *systems_.back();
}

// Only the last request in a frame counts, and a negative index cancels an earlier one.
void World::loadScene(int index) { pendingScene_ = index; }

void World::unloadScene() {
  for (SceneObject* r : std::vector<SceneObject*>(roots_))
    if (!r->keep_) destroy(*r);
  // Flushes at once instead of waiting for the frame's end, so systems hear sceneUnloaded when the
  // objects are already gone.
  flushRemovals();
  for (auto& s : systems_) s->sceneUnloaded();
}

void World::loadSceneNow(int index) { loadSceneFrom(index, nullptr); }

void World::loadSceneFrom(int index, const std::function<void()>& beforeLink) {
  // The negative test comes first because the cast would turn -1 into a huge index.
  if (index < 0 || size_t(index) >= buildScenes_.size())
    throw SceneError("scene " + std::to_string(index) + " is not in the build list");
  SceneLoader(*this).loadSceneFile(buildScenes_[size_t(index)], beforeLink);  // on failure nothing changed
  currentScene_ = index;
}

void World::runStarts() {
  // Start handlers may make more components live; run until none is pending.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    // Swapping leaves pendingStart_ free to collect components that the handlers make live, which
    // the outer loop then takes as the next batch.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      // A component that is switched off here leaves the queue unstarted; updateLive queues it
      // again when it next becomes live.
      if (c->started_ || c->removed_ || !c->live_) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void World::runRoutines(double until) {
  inRoutines_ = true;
  const uint64_t gen = removals_;
  for (routinePos_ = 0; routinePos_ < routineHolders_.size() && removals_ == gen; ++routinePos_) {
    Component* c = routineHolders_[routinePos_];
    if (c->removed_ || c->routines_.empty()) continue;
    // The size is read again each time because a resumed routine may start another on the same
    // component; if that one is already due, it runs in this pass.
    for (size_t r = 0; r < c->routines_.size(); ++r) {
      if (c->removed_) break;
      // The small tolerance absorbs rounding: a wake time of 1.0000000005 still runs when until is
      // 1.0.
      if (c->routines_[r].done() || c->routines_[r].wakeAt() > until + 1e-9) continue;
      c->routines_[r].resume();
    }
    if (!c->removed_)
      c->routines_.erase(std::remove_if(c->routines_.begin(), c->routines_.end(), [](const Routine& x) { return x.done(); }),
                         c->routines_.end());
  }
  inRoutines_ = false;
}

void World::noteMoved(SceneObject& o) {
  // The round stamp lists an object once however often it moves before the list is taken.
  if (physicsPose_ || o.movedRound_ == movedRound_) return;
  o.movedRound_ = movedRound_;
  // With one entry per object, the list can outgrow the object count only after listed objects
  // were freed. Clearing it also drops those dead pointers, and movedLost_ tells the consumer to
  // check everything.
  if (moved_.size() > objectCount_) {  // nobody takes the list: stop it growing
    moved_.clear();
    movedLost_ = true;
    return;
  }
  moved_.push_back(&o);
}

bool World::takeMovedObjects(std::vector<SceneObject*>& out) {
  out.clear();
  out.swap(moved_);
  const bool complete = !movedLost_;
  movedLost_ = false;
  // A new round makes every old stamp stale, so each object can be noted again.
  ++movedRound_;
  return complete;
}

// Deletes the subtree from the bottom up. The caller must already have taken the object out of its
// parent's children or the root list, and its components out of the world's lists.
void World::freeObject(SceneObject* o) {
  if (o->movedRound_ == movedRound_) movedLost_ = true;  // the list may hold it
  for (SceneObject* c : o->children_) freeObject(c);
  o->children_.clear();
  o->components_.clear();  // deletes them (their handles die)
  --objectCount_;
  delete o;
}

void World::flushRemovals() {
  // Handlers may destroy more objects or components, which land in the emptied queues and are
  // handled by another round.
  while (!removeObjects_.empty() || !removeComponents_.empty()) {
    std::vector<Component*> comps;
    comps.swap(removeComponents_);
    std::vector<SceneObject*> objs;
    objs.swap(removeObjects_);
    // Every component that goes: removed ones and all of the removed subtrees'.
    std::unordered_set<Component*> gone(comps.begin(), comps.end());
    for (SceneObject* o : objs) {
      std::vector<SceneObject*> stack{o};
      while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        for (auto& c : x->components_) gone.insert(c.get());
        for (auto* ch : x->children_) stack.push_back(ch);
      }
    }
    // Their handlers run before anything is freed, so they still see their objects.
    for (SceneObject* o : objs) {
      std::vector<SceneObject*> stack{o};
      while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < x->components_.size(); ++i) {
          Component* c = x->components_[i].get();
          // Components destroyed singly are still attached here but have already had their
          // handlers, so they are passed over.
          if (c->removed_) continue;
          if (c->live_) {
            c->live_ = false;
            c->onDisable();
          }
          c->removed_ = true;
          c->routines_.clear();
          // onDestroy is paired with onCreate: a component that was never active in the hierarchy
          // gets neither.
          if (c->created_) c->onDestroy();
        }
        for (auto* ch : x->children_) stack.push_back(ch);
      }
    }
    auto isGone = [&](Component* c) { return gone.count(c) > 0; };
    // The world's lists hold raw pointers, so they are purged before anything is deleted.
    components_.erase(std::remove_if(components_.begin(), components_.end(), isGone), components_.end());
    routineHolders_.erase(std::remove_if(routineHolders_.begin(), routineHolders_.end(),
                                         [&](Component* c) { return isGone(c) || c->routines_.empty(); }),
                          routineHolders_.end());
    stepListsDirty_ = true;
    ++removals_;  // a walk over the lists in progress (a scene unloaded by a handler) stops
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isGone), pendingStart_.end());
    // Singly removed components go while their objects still exist, because c->object_ is read to
    // find the owning list; erasing the entry deletes the component.
    for (Component* c : comps) {
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    // Roots leave in one pass over the root list (a scene unload removes every root at once).
    bool rootsLeft = false;
    // Detaching comes before any freeing because a queued object may sit under another. If a child
    // and then its parent were destroyed, both are queued; cutting the child out of the parent's
    // children first means freeObject reaches each only once.
    for (SceneObject* o : objs) {
      if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
      } else if (o->linked_) {
        o->linked_ = false;
        rootsLeft = true;
      }
    }
    if (rootsLeft) roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](SceneObject* r) { return !r->linked_; }), roots_.end());
    for (SceneObject* o : objs) freeObject(o);
  }
}

void World::frame(float realDt) {
  if (realDt < 0) realDt = 0;
  clock_.unscaledDt_ = realDt;
  clock_.unscaledTime_ += realDt;
  ++clock_.frames_;
  runStarts();

  // Fixed steps. The frame's game time ends early if a step stops the clock.
  double frameEnd = clock_.time_ + double(realDt) * clock_.timeScale_;
  clock_.accumulator_ += double(realDt) * clock_.timeScale_;
  int steps = 0;
  const double fdt = clock_.fixedDt_;
  // Spends the accumulated game time in whole fixed steps. With a step of 0.02 and a frame of
  // 0.05, two steps run and 0.01 carries over to the next frame. The tolerance keeps rounding from
  // delaying a step that is just due.
  while (clock_.accumulator_ + 1e-9 >= fdt && clock_.timeScale_ > 0 && steps < 8) {
    clock_.accumulator_ -= fdt;
    ++steps;
    clock_.fixedTime_ += fdt;
    clock_.inFixed_ = true;
    for (auto& s : systems_) s->beforeFixedStep(float(fdt));
    if (stepListsDirty_) refreshStepLists();
    const std::vector<Component*>& fixed = stepLists_[0];
    const size_t n = fixed.size();  // components made during the step wait for the next one
    // Ordinary destruction only clears live_, which the loop tests; a flush frees components, so a
    // changed count ends the loop before another stored pointer is read.
    const uint64_t gen = removals_;
    for (size_t i = 0; i < n && removals_ == gen; ++i) {
      Component* c = fixed[i];
      if (c->live_ && c->started_) c->fixedUpdate();
    }
    for (auto& s : systems_) s->simulate(float(fdt));
    clock_.inFixed_ = false;
    // Components made during this step are started now, so they can take part in the next one.
    runStarts();
    if (clock_.timeScale_ <= 0) {
      // A handler stopped the clock, so game time ends at the last step taken and the unspent
      // remainder is dropped.
      frameEnd = std::max(clock_.time_, clock_.fixedTime_);
      clock_.accumulator_ = 0;
    }
  }
  // After a long frame of 0.5 with a step of 0.02, eight steps use 0.16 and the remaining 0.34 is
  // cut to 0.02, so the backlog does not pile up over later frames.
  if (steps == 8) clock_.accumulator_ = std::min(clock_.accumulator_, fdt);  // never spiral
  clock_.fixedTime_ = std::max(clock_.fixedTime_, 0.0);

  const double frameStart = clock_.time_;
  // Game time never runs backwards, and frameDt_ is taken from the actual advance, so it is
  // shorter when a step stopped the clock early.
  clock_.time_ = std::max(frameStart, frameEnd);
  clock_.frameDt_ = float(clock_.time_ - frameStart);
  if (clock_.timeScale_ <= 0 && steps == 0) clock_.frameDt_ = 0;

  // Delayed calls and routines that are due.
  clock_.runDue(clock_.time_);
  runRoutines(clock_.time_);
  // Components made by delayed calls and routines are started before the update loop, so they get
  // an update this same frame.
  runStarts();

  // Frame and late frame steps.
  if (beforeUpdateHook_) beforeUpdateHook_();
  if (stepListsDirty_) refreshStepLists();
  const std::vector<Component*>& upd = stepLists_[1];
  size_t n = upd.size();
  uint64_t gen = removals_;
  for (size_t i = 0; i < n && removals_ == gen; ++i) {
    Component* c = upd[i];
    if (c->live_ && c->started_) c->update();
  }
  // Components made during update enter the late list here, but started_ holds them back until the
  // next frame's runStarts.
  if (stepListsDirty_) refreshStepLists();
  const std::vector<Component*>& late = stepLists_[2];
  n = late.size();
  // Read afresh, so a flush that cut the update loop short does not also cancel the late steps.
  gen = removals_;
  for (size_t i = 0; i < n && removals_ == gen; ++i) {
    Component* c = late[i];
    if (c->live_ && c->started_) c->lateUpdate();
  }

  flushRemovals();
  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    // Cleared before loading, so a failed load is not retried every frame and a request made by a
    // handler during the load survives to the next frame.
    pendingScene_ = -1;
    // Read, build and check the new scene first; the old one goes only once that succeeded.
    try {
      // The unload is passed in as the step before linking, which leaves the old scene untouched
      // if reading or checking throws SceneError.
      loadSceneFrom(index, [this] { unloadScene(); });
    } catch (const SceneError& e) {
      Log::write(std::string("scene load failed: ") + e.what() + "; the current scene keeps running");
    }
  }
  for (auto& s : systems_) s->endOfFrame();
  if (endOfFrameHook_) endOfFrameHook_();
}
}  // namespace engine
