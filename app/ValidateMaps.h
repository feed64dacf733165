#pragma once
// Top-down map of one course piece: roofs by height, walls, hazards, boosts, spawn points and
// the lines the runners took.
#include <string>
#include <vector>

#include "BalanceCanvas.h"
#include "BalanceCourse.h"

namespace game {

struct MapLine {
  std::vector<engine::Vec3> points;
  Rgb colour;
};

bool drawPieceMap(const std::string& title, const CourseView& v, float endZ, const std::vector<MapLine>& lines,
                  const std::string& path);
}  // namespace game
