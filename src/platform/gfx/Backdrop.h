#pragma once
// A procedural city drawn around a course: blocks of buildings beside it whose bodies go down into
// the fog below the roofs, and a ring of tall towers far out that fade into the distance fog.
// Visual only: it makes draw instances, never scene objects, colliders or bodies, so physics, rays
// and everything the simulator dumps stay as they are. Headless (no GL): the renderer asks for it
// each frame, tests run it alone.
//
// The city is laid out from "anchors", the world boxes it must keep clear of (the course's
// buildings): lots on a grid around them, each lot's block placed and sized by a hash of its grid
// cell and the seed, so the same course always gets the same city.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

/// How the city looks and how far it reaches. Units are world units; heights are world y.
struct BackdropStyle {
  bool enabled = false;
  std::vector<Vec4> palette{{0.72f, 0.72f, 0.74f, 1}};  // wall colours, one per block by hash
  Vec4 farColor{0.62f, 0.68f, 0.78f, 1};  // the far towers' colour (mixed with the palette)
  float pattern = 0;         // surface pattern of the blocks' walls (a Pattern value)
  float clearance = 5;       // free space kept around every anchor, sideways (xz)
  float nearPitch = 15;      // lot size of the blocks next to the course
  float nearReach = 70;      // blocks stand up to this far out from the course's sides
  float midPitch = 28;       // lot size of the lower blocks further out
  float midReach = 170;
  Vec2 nearTop{-5, 9};       // block tops relative to the nearest anchor's top (min, max)
  Vec2 midTop{-2, 22};
  float farDistance = 260;   // the skyline towers stand about this far from the course
  float farPitch = 42;
  Vec2 farTop{25, 95};       // their tops relative to the highest anchor's top
  float depth = 45;          // how far every body reaches below the lowest anchor's bottom
  float haze = 1.2f;         // far towers: the distance fog reaches them that much later (0: as all)
  float roofDetail = 0.35f;  // share of near blocks with a hut or tank on the roof
  uint32_t seed = 1;
};

/// A box of the city: world centre and size, colour, surface pattern and haze (see the lit shader).
struct BackdropBlock {
  Vec3 center{0}, size{1};
  Vec4 color{1};
  float pattern = 0;
  float haze = 0;
};

/// Axis-aligned box in world space.
struct Aabb {
  Vec3 lo{0}, hi{0};
};

/// Lays out the city around `anchors`. Deterministic: the same anchors and style give the same
/// blocks in the same order. No block's footprint comes within `clearance` of an anchor's.
std::vector<BackdropBlock> buildBackdrop(const std::vector<Aabb>& anchors, const BackdropStyle& style);

/// The city of the last anchors seen, rebuilt only when they change (a new course).
class BackdropCache {
 public:
  const std::vector<BackdropBlock>& get(const std::vector<Aabb>& anchors, const BackdropStyle& style);
  /// How many times the city was laid out (tests).
  int builds() const { return builds_; }

 private:
  uint64_t key_ = 0;
  bool have_ = false;
  int builds_ = 0;
  std::vector<BackdropBlock> blocks_;
};
}  // namespace engine
