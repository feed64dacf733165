// Label decluttering: overlapping name/place blocks are stacked, nearest kept in place.
#include <gtest/gtest.h>

#include "platform/render/LabelStack.h"

using engine::LabelBlock;
using engine::LabelPlace;
using engine::stackLabels;

namespace {
bool overlap(const LabelBlock& a, float dya, const LabelBlock& b, float dyb) {
  return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 + dya < b.y1 + dyb && a.y1 + dya > b.y0 + dyb;
}

TEST(LabelStack, OverlappingBlocksStackAboveTheNearerOneAndNoneOverlap) {
  struct Case {
    const char* what;
    std::vector<LabelBlock> blocks;
    std::vector<bool> moved;  // which blocks leave their place
  };
  const std::vector<Case> cases = {
      {"apart: nothing moves", {{0, 300, 100, 340, 10}, {200, 300, 300, 340, 20}}, {false, false}},
      {"two in one spot: the farther goes up", {{0, 300, 100, 340, 10}, {20, 310, 120, 350, 30}}, {false, true}},
      {"given farthest first: still the nearer stays", {{20, 310, 120, 350, 30}, {0, 300, 100, 340, 10}}, {true, false}},
      {"a pile of four", {{0, 300, 100, 340, 40}, {10, 305, 110, 345, 10}, {5, 290, 105, 330, 20}, {0, 300, 100, 340, 30}},
       {true, false, true, true}},
      {"a block pushed into a third one clears it too",
       {{0, 300, 100, 340, 10}, {0, 290, 100, 330, 20}, {50, 240, 150, 275, 5}}, {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LabelPlace> p = stackLabels(c.blocks, 2, 400);
    ASSERT_EQ(p.size(), c.blocks.size());
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_TRUE(p[i].stacked);
      EXPECT_LE(p[i].dy, 0);  // only ever up, over the runner
      EXPECT_EQ(p[i].dy < 0, c.moved[i]) << "block " << i;
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(c.blocks[i], p[i].dy, c.blocks[j], p[j].dy)) << i << " vs " << j;
    }
  }
}

TEST(LabelStack, ABlockWithNoRoomLeftFadesInPlace) {
  // Three blocks in one spot with room for one shift only, and a block near the top edge.
  const std::vector<LabelBlock> blocks = {{0, 300, 100, 340, 10}, {0, 300, 100, 340, 20}, {0, 300, 100, 340, 30}};
  const std::vector<LabelPlace> p = stackLabels(blocks, 2, 50);
  EXPECT_TRUE(p[0].stacked);
  EXPECT_TRUE(p[1].stacked);
  EXPECT_NEAR(p[1].dy, -42, 1e-4);
  EXPECT_FALSE(p[2].stacked);  // would need 84 px
  EXPECT_EQ(p[2].dy, 0);

  const std::vector<LabelPlace> top = stackLabels({{0, 20, 100, 60, 10}, {0, 20, 100, 60, 20}}, 2, 400, 0);
  EXPECT_FALSE(top[1].stacked);  // would leave the screen
}
TEST(LabelStack, AKeptClearBoxWinsItsSpotAndNeverMoves) {
  // The followed runner's box, a block nearer than it and one farther, both on its spot, and one
  // beside it.
  const std::vector<LabelBlock> keep = {{40, 250, 80, 360, 0}};
  const std::vector<LabelBlock> blocks = {{30, 300, 90, 340, 12}, {20, 290, 100, 330, 5}, {200, 300, 260, 340, 9}};
  const std::vector<LabelPlace> p = stackLabels(blocks, 2, 400, 0, keep);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(p[i].stacked);
    EXPECT_LE(blocks[i].y1 + p[i].dy, keep[0].y0 - 2) << "block " << i << " clears the box";
  }
  EXPECT_FALSE(overlap(blocks[0], p[0].dy, blocks[1], p[1].dy));
  EXPECT_EQ(p[2].dy, 0);
  // No room above the box: the block fades in place instead of covering it on top.
  const std::vector<LabelPlace> tight = stackLabels(blocks, 2, 50, 0, keep);
  EXPECT_FALSE(tight[0].stacked);
  EXPECT_FALSE(tight[1].stacked);
  EXPECT_TRUE(tight[2].stacked);
}
}  // namespace
