/*
 * Gives the core tests a component that writes the engine's calls, in order, into one list shared
 * by the whole process. Each callback goes through note, which joins the component's id and a
 * short word, as in "a.update"; tests compare the list with the sequence they expect. Nothing here
 * empties the list, so a test clears it before the part it checks. The type is registered first so
 * that its fields and methods can be reached by name.
 */
#pragma once
// Small components that record what the engine calls, for the core tests.
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace coretest {
inline std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

struct Recorder : engine::Component {
  std::string id = "r";
  int counter = 0;
  float speed = 0;
  engine::ObjectRef other;
  std::vector<std::string> tags;
  void note(const char* what) { calls().push_back(id + "." + what); }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  void Ping() {
    ++counter;
    note("Ping");
  }
  // Leaves no note, so a call shows only in counter.
  void Add(int n) { counter += n; }
  static void reflect(engine::TypeBuilder<Recorder>& t) {
    t.field("id", &Recorder::id)
        .field("counter", &Recorder::counter)
        .field("speed", &Recorder::speed)
        .field("other", &Recorder::other)
        .field("tags", &Recorder::tags)
        .method("Ping", &Recorder::Ping)
        .method("Add", &Recorder::Add);
  }
};

inline void registerTestTypes() { engine::registerType<Recorder>("Recorder"); }
}  // namespace coretest
