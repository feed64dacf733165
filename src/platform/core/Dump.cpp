/*
 * Turns the world's state and its events into JSON. dumpWorld visits each object, collects the
 * registered fields of its components through their type information, and adds the clock's values
 * and the channel's events. dumpEvents builds its list from dumpEvent, so a single event and a
 * whole dump share one format.
 */
#include "platform/core/Dump.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {
nlohmann::json dumpWorld(const World& w) {
  using nlohmann::json;
  // Objects form a list, not a map keyed by path, so two with the same path both appear.
  json objects = json::array();
  w.forEachObject([&](SceneObject& o) {
    json comps = json::array();
    for (auto& c : o.components()) {
      // A removed component can still be in its object's list.
      if (c->isRemoved()) continue;
      json fields = json::object();
      for (auto& f : c->type().fields) fields[f.name] = f.dump(*c);
      comps.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    const Vec3 p = o.position();
    json entry = {{"path", o.path()},
                  {"active", o.activeInHierarchy()},
                  {"activeSelf", o.activeSelf()},
                  {"position", json::array({p.x, p.y, p.z})}};
    // Layer, tag and components are written only when they differ from the default or are not
    // empty; a reader must take a missing key as layer 0, "Untagged" or no components.
    if (o.layer() != 0) entry["layer"] = o.layer();
    if (o.tag() != "Untagged") entry["tag"] = o.tag();
    if (!comps.empty()) entry["components"] = std::move(comps);
    objects.push_back(std::move(entry));
  });
  const Clock& c = w.clock();
  return {{"frame", c.frameCount()},
          {"time", c.time()},
          {"unscaledTime", c.unscaledTime()},
          {"timeScale", c.timeScale()},
          {"objects", std::move(objects)},
          {"events", dumpEvents(w.events())}};
}

nlohmann::json dumpEvent(const GameEvent& e) {
  nlohmann::json fields = nlohmann::json::object();
  // The visitor stores each value under its own kind, so whole numbers stay integers and reals
  // stay reals. The capture gives k a new name binding because C++17 lambdas cannot capture a
  // structured binding directly.
  for (const auto& [k, v] : e.fields) std::visit([&, &k = k](const auto& x) { fields[k] = x; }, v);
  return {{"name", e.name}, {"frame", e.frame}, {"time", e.time}, {"fields", std::move(fields)}};
}

nlohmann::json dumpEvents(const EventChannel& ch) {
  nlohmann::json out = nlohmann::json::array();
  for (const GameEvent& e : ch.recorded()) out.push_back(dumpEvent(e));
  return out;
}
}  // namespace engine
