// Static boxes merged into world-space faces: each box as its instance would draw it (cut at the
// fog layer, winding kept outward). Drawing them is checked with the other drawing tests
// (Draw.StaticBoxesKeepThePicture).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/StaticBatch.h"
#include "render/TestBoxes.h"

namespace {
using namespace engine;

Instance box(Vec3 c, Vec3 s, Vec4 color = Vec4(0.6f, 0.5f, 0.4f, 1), float yaw = 0, float lean = 0) {
  Instance in = windowBox(c, s, color, yaw, lean);
  in.extra = Vec4(0.1f, float(Pattern::Windows), 0.5f, 0);  // every extra carried to the vertices
  return in;
}

TEST(StaticBatch, MergedBoxesAreTheirInstancesInWorldSpace) {
  constexpr float kCut = -20;
  struct Case {
    const char* name;
    Instance in;
    bool drawn;
    Vec3 lo, hi;    // world bounds of what is drawn
    float longest;  // its longest axis
  };
  // Half the leaning box's reach in y and z: 10 long along its axis, 2 across, tilted 0.5 rad.
  const Vec3 lean(1, 5 * std::cos(0.5f) + std::sin(0.5f), 5 * std::sin(0.5f) + std::cos(0.5f));
  // Each case in a cell of its own (a cell apart on x), from left to right.
  const float s = StaticBatch::kCellSize;
  const Case cases[] = {
      {"above the cut", box({0.5f * s, 2, 10}, {4, 6, 2}), true, {0.5f * s - 2, -1, 9}, {0.5f * s + 2, 5, 11}, 6},
      {"mirrored", box({1.5f * s, 2, 10}, {-4, 6, 2}), true, {1.5f * s - 2, -1, 9}, {1.5f * s + 2, 5, 11}, 6},
      {"cut at the fog", box({2.5f * s, -30, 10}, {10, 60, 10}), true, {2.5f * s - 5, kCut, 5}, {2.5f * s + 5, 0, 15}, 20},
      {"wholly below", box({3.5f * s, -45, 10}, {4, 4, 4}), false, {}, {}, 0},
      {"turned", box({4.5f * s, 2, 10}, {2, 4, 2}, Vec4(1), glm::radians(90.f)), true, {4.5f * s - 1, 0, 9}, {4.5f * s + 1, 4, 11}, 4},
      {"leaning into the fog: whole", box({5.5f * s, kCut, 10}, {2, 10, 2}, Vec4(1), 0, 0.5f), true,
       {5.5f * s - 1, kCut - lean.y, 10 - lean.z}, {5.5f * s + 1, kCut + lean.y, 10 + lean.z}, 10},
  };
  std::vector<Instance> boxes;
  for (const Case& c : cases) boxes.push_back(c.in);
  const MergedBoxes m = mergeBoxes(boxes, s, kCut);
  ASSERT_EQ(m.cells.size(), std::size(cases));
  ASSERT_EQ(m.boxes.size(), std::size(cases));
  const int F = MergedBoxes::kFloats;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const MergedBoxes::Box& b = m.boxes[i];
    EXPECT_EQ(b.cell, i) << "cells run along x";
    const MergedBoxes::Cell& cell = m.cells[b.cell];
    ASSERT_EQ(cell.members, 1u);
    EXPECT_EQ(m.members[cell.firstMember], i);
    EXPECT_EQ(cell.any, c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(b.faces, 0u);
      continue;
    }
    ASSERT_EQ(b.faces, 6u);
    EXPECT_EQ(b.pattern, int(Pattern::Windows));
    const Vec3 centre = 0.5f * (c.lo + c.hi);
    // Culled by the sphere the instanced path would use for the box as drawn.
    EXPECT_LT(glm::length(b.centre - centre), 1e-3f);
    EXPECT_NEAR(b.radius, 0.87f * c.longest, 1e-3f * c.longest);
    EXPECT_GE(cell.radius, b.radius);
    Vec3 lo(1e30f), hi(-1e30f);
    for (uint32_t f = b.firstFace; f < b.firstFace + b.faces; ++f) {
      const float* q = &m.vertices[size_t(f) * MergedBoxes::kFaceFloats];
      auto at = [&](int k) { return Vec3(q[k * F], q[k * F + 1], q[k * F + 2]); };
      for (int k = 0; k < 4; ++k) {
        lo = glm::min(lo, at(k));
        hi = glm::max(hi, at(k));
        EXPECT_EQ(Vec4(q[k * F + 6], q[k * F + 7], q[k * F + 8], q[k * F + 9]), c.in.color);
        EXPECT_EQ(Vec4(q[k * F + 10], q[k * F + 11], q[k * F + 12], q[k * F + 13]), c.in.extra);
      }
      const Vec3 n = glm::normalize(Vec3(q[3], q[4], q[5]));
      const Vec3 mid = 0.25f * (at(0) + at(1) + at(2) + at(3));
      for (const Vec3& face : {glm::cross(at(1) - at(0), at(2) - at(0)), glm::cross(at(2) - at(0), at(3) - at(0))}) {
        // Outward: both triangles' winding and the normal point away from the box's centre.
        EXPECT_GT(glm::dot(face, mid - centre), 0) << "face " << f;
        EXPECT_GT(glm::dot(n, glm::normalize(face)), 0.999f) << "face " << f;
      }
      // Its plane: the box's centre behind it, a point just out in front of it.
      const Vec4 plane = m.planes[f];
      EXPECT_LT(glm::dot(Vec3(plane), centre) + plane.w, 0) << "face " << f;
      EXPECT_GT(glm::dot(Vec3(plane), mid + 0.01f * n) + plane.w, 0) << "face " << f;
    }
    const float tol = 1e-4f * (1 + s * float(i));
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a], c.lo[a], tol) << "axis " << a;
      EXPECT_NEAR(hi[a], c.hi[a], tol) << "axis " << a;
    }
  }

  EXPECT_EQ(m.patterns, std::vector<int>{int(Pattern::Windows)});

  // Boxes in one cell share it; without a cut nothing is left out; each pattern is listed once.
  Instance plain = box({50, 0, 50}, {2, 2, 2});
  plain.extra.y = 0;
  const MergedBoxes two = mergeBoxes({box({5, -45, 5}, {4, 4, 4}), plain}, s, -1e30f);
  EXPECT_EQ(two.patterns, (std::vector<int>{int(Pattern::Windows), 0}));
  ASSERT_EQ(two.cells.size(), 1u);
  EXPECT_EQ(two.cells[0].members, 2u);
  EXPECT_EQ(two.boxes[0].faces + two.boxes[1].faces, 12u);
  for (const MergedBoxes::Box& b : two.boxes) EXPECT_LE(glm::length(b.centre - two.cells[0].centre) + b.radius, two.cells[0].radius + 1e-3f);
}

}  // namespace
