#pragma once
// JSON dump of the world's state: every object's path, active flags and world position, and
// each component's enabled flag and registered fields. Same state, same bytes.
#include <nlohmann/json.hpp>

namespace engine {
class World;
nlohmann::json dumpWorld(const World& w);
}  // namespace engine
