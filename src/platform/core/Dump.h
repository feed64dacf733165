#pragma once
// JSON dump of the world's state: every object's path, active flags and world position, and
// each component's enabled flag and registered fields, and the recorded events. Same state,
// same bytes.
#include <nlohmann/json.hpp>

namespace engine {
class World;
struct GameEvent;
class EventChannel;
nlohmann::json dumpWorld(const World& w);
/// {"name", "frame", "time", "fields": {...}}
nlohmann::json dumpEvent(const GameEvent& e);
/// The channel's recorded events, oldest first.
nlohmann::json dumpEvents(const EventChannel& ch);
}  // namespace engine
