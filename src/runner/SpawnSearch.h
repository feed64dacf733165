#pragma once
// The respawn's choice of spawn point, shared by both runner kinds (they differ in where the
// spawn points come from: see Player::FogCollide and Enemy::FogCollide).
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace game {

/// Fills `distance` (sorted ascending) and `Tempdistance` (in spawn order) with the distances
/// from `from` to each spawn point, and returns the index of the nearest one; among equal
/// distances the first in `spawns` wins. Returns -1 when there is no live spawn point.
int nearestSpawn(const engine::Vec3& from, const std::vector<engine::ObjectRef>& spawns, std::vector<float>& distance,
                 std::vector<float>& Tempdistance);
}  // namespace game
