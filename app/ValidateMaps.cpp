/*
 * Paints one course piece into an image in layers, each drawn over the one before: roofs, then
 * walls, hazards and boosts, the runners' lines, the players' spawn points, and last the END line,
 * title and legend. Course positions pass through two small lambdas that turn world z and x into
 * pixels. Height is not projected: it shows only in a roof's shade and in the order roofs are
 * painted.
 */
#include "ValidateMaps.h"

#include <algorithm>

namespace game {
namespace {
constexpr float kPx = 7;          // pixels per unit
constexpr float kHalfWidth = 7;   // units either side of the centre line
constexpr float kTop = 34;        // title and legend
const Rgb kInk{30, 32, 40};

// Higher roofs are lighter: a top at 2 gives 178, and the clamp holds from 5 upwards at 220. Blue
// then peaks at 228, so it still fits a byte.
Rgb roofShade(float top) {
  const int v = std::clamp(int(150 + top * 14), 70, 220);
  return {uint8_t(v), uint8_t(v), uint8_t(v + 8)};
}

Rgb colourOf(Feature k) {
  switch (k) {
    case Feature::Wall: return {60, 60, 72};
    case Feature::Pad: return {60, 210, 110};
    case Feature::Gate: return {60, 190, 240};
    case Feature::Slide: return {240, 110, 50};
    case Feature::Vault: return {40, 150, 170};
    case Feature::Kill: return {225, 40, 40};
    case Feature::Barrier: return {90, 80, 70};
    default: return {0, 0, 0};
  }
}
}  // namespace

bool drawPieceMap(const std::string& title, const CourseView& v, float endZ, const std::vector<MapLine>& lines,
                  const std::string& path) {
  // Leaves 2 units before the start and 4 past END. With endZ at 50 the picture is 56 * 7 + 20 =
  // 412 pixels wide.
  const float zMin = -2, zMax = endZ + 4;
  Canvas c(int((zMax - zMin) * kPx) + 20, int(2 * kHalfWidth * kPx + kTop + 10), Rgb{196, 212, 232});
  // Course along the picture's width, the runner's right (+X) at the bottom.
  auto px = [&](float z) { return 10 + (z - zMin) * kPx; };
  auto py = [&](float x) { return kTop + (x + kHalfWidth) * kPx; };
  auto box = [&](const CourseBox& b, Rgb col) { c.rect(px(b.lo.z), py(b.lo.x), px(b.hi.z), py(b.hi.x), col); };
  std::vector<const CourseBox*> roofs;
  for (const CourseBox& b : v.boxes)
    if (b.kind == Feature::Roof) roofs.push_back(&b);
  // Lowest first, so where roofs overlap the higher one stays visible, as seen from above.
  std::sort(roofs.begin(), roofs.end(), [](auto* a, auto* b) { return a->hi.y < b->hi.y; });
  for (const CourseBox* b : roofs) {
    box(*b, roofShade(b->hi.y));
    if (b->name.rfind("grilling", 0) == 0)
      for (float z = b->lo.z; z < b->hi.z; z += 1) c.line(px(z), py(b->lo.x), px(z), py(b->hi.x), Rgb{120, 100, 80});
  }
  // The kinds left out here have no colour of their own and would come out black.
  for (const CourseBox& b : v.boxes)
    if (b.kind != Feature::Roof && b.kind != Feature::Fog && b.kind != Feature::Lip && b.kind != Feature::Other &&
        b.kind != Feature::Finish)
      box(b, colourOf(b.kind));
  for (const MapLine& l : lines)
    for (size_t i = 1; i < l.points.size(); ++i) {
      const engine::Vec3 &a = l.points[i - 1], &b = l.points[i];
      if (glm::length(b - a) > 3) continue;  // a respawn: no line across
      c.line(px(a.z), py(a.x), px(b.z), py(b.x), l.colour, 1.8f);
    }
  for (const SpawnPoint& s : v.spawns)
    if (s.player) {
      // The larger dark dot goes first and leaves a rim round the white one.
      c.dot(px(s.at.z), py(s.at.x), 4.5f, kInk);
      c.dot(px(s.at.z), py(s.at.x), 3, Rgb{255, 255, 255});
    }
  c.line(px(endZ), py(-kHalfWidth), px(endZ), py(kHalfWidth), kInk, 2);
  c.text(8, 8, title, kInk, 2);
  // Legend.
  float lx = 10 + Canvas::textWidth(title, 2) + 24;
  // Each call moves lx past its own label, so the order of calls is the order on the picture.
  auto key = [&](const char* label, Rgb col) {
    c.rect(lx, 10, lx + 14, 22, col);
    c.text(lx + 18, 12, label, kInk);
    lx += 18 + Canvas::textWidth(label) + 14;
  };
  key("PAD", colourOf(Feature::Pad));
  key("GATE", colourOf(Feature::Gate));
  key("SLIDE", colourOf(Feature::Slide));
  key("VAULT", colourOf(Feature::Vault));
  key("KILL", colourOf(Feature::Kill));
  key("WALL", colourOf(Feature::Wall));
  key("RAIL", colourOf(Feature::Barrier));
  // The entry takes its colour from the first non-empty line with blue above 200, and is left out
  // if there is none. The AI colour, at exactly 200, does not match.
  for (const MapLine& l : lines)
    if (!l.points.empty() && l.colour.b > 200) {
      key("BOT", l.colour);
      break;
    }
  key("AI", Rgb{200, 40, 200});
  key("SPAWN", Rgb{255, 255, 255});
  return c.savePng(path);
}
}  // namespace game
