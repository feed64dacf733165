#pragma once
// The static proofs of the course pieces: names against layers and tags, the end marker, the
// marker groups, and spawn coverage (from every point a runner can fall off, the nearest spawn
// point is not ahead of it).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BalanceCourse.h"

namespace game {

/// Problems in one piece's template (the JSON tree of courses.json); `pool`: drawn from stage 3
/// on, so it needs `chased` markers in "Blocks".
std::vector<std::string> checkPieceNames(const nlohmann::json& piece, bool pool, int chased);

struct CoverageFinding {
  std::string who;         // "player" or "AI"
  engine::Vec3 edge{0};    // the point the runner leaves the roof at
  engine::Vec3 test{0};    // where its respawn is tested
  engine::Vec3 spawn{0};   // the nearest spawn point from there
};

/// Fall points of the piece whose nearest spawn point lies ahead of them. `endZ`: the piece's END.
/// `nextSpawns`: spawn points that a following piece adds ahead (players' only).
std::vector<CoverageFinding> checkSpawnCoverage(const CourseView& v, float endZ,
                                                const std::vector<engine::Vec3>& nextSpawns, int* fallPoints);
}  // namespace game
