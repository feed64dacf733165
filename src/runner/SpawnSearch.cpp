#include "runner/SpawnSearch.h"

#include <algorithm>
#include <limits>

#include "platform/core/SceneObject.h"

namespace game {

int nearestSpawn(const engine::Vec3& from, const std::vector<engine::ObjectRef>& spawns, std::vector<float>& distance,
                 std::vector<float>& Tempdistance) {
  for (const engine::ObjectRef& s : spawns) {
    // A spawn point that died since it was collected can never be chosen.
    float d = s.alive() ? engine::distance(from, s->position()) : std::numeric_limits<float>::infinity();
    if (d != d) d = std::numeric_limits<float>::infinity();  // NaN would break the sort
    distance.push_back(d);
    Tempdistance.push_back(d);
  }
  std::sort(distance.begin(), distance.end());
  if (distance.empty() || distance.front() == std::numeric_limits<float>::infinity()) return -1;
  for (size_t k = 0; k < Tempdistance.size(); ++k)
    if (Tempdistance[k] == distance.front()) return int(k);
  return -1;
}
}  // namespace game
