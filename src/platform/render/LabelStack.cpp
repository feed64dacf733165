/*
 * Turns screen rectangles into vertical shifts that keep them apart. Each block, nearest first,
 * settles against the boxes kept so far and then joins them. Results are stored by original index,
 * so the sorting never reaches the caller.
 */
#include "platform/render/LabelStack.h"

#include <algorithm>
#include <numeric>

namespace engine {

std::vector<LabelPlace> stackLabels(const std::vector<LabelBlock>& blocks, float gap, float maxShift, float top,
                                    const std::vector<LabelBlock>& keepClear) {
  std::vector<LabelPlace> out(blocks.size());
  std::vector<size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return blocks[a].dist < blocks[b].dist; });
  struct Box {
    float x0, y0, x1, y1;
  };
  std::vector<Box> placed;
  placed.reserve(blocks.size() + keepClear.size());
  for (const LabelBlock& k : keepClear) placed.push_back({k.x0, k.y0, k.x1, k.y1});
  for (size_t i : order) {
    const LabelBlock& b = blocks[i];
    const float h = b.y1 - b.y0;
    float y = b.y0;
    // Each pass clears at least one more placed block (moving up only), so placed.size() + 1
    // passes always settle.
    for (size_t pass = 0; pass <= placed.size(); ++pass) {
      // The smallest y wins among the boxes hit: with h 20 and gap 2, a box whose y0 is 100 lifts
      // the block to 78.
      float lift = y;
      for (const Box& p : placed)
        if (b.x0 < p.x1 && b.x1 > p.x0 && y < p.y1 + gap && y + h > p.y0 - gap) lift = std::min(lift, p.y0 - gap - h);
      if (lift == y) break;
      y = lift;
    }
    // A block without room is not added to placed, so farther ones may still use that space.
    if (b.y0 - y > maxShift || y < top) {
      out[i] = {0, false};
      continue;
    }
    out[i] = {y - b.y0, true};
    placed.push_back({b.x0, y, b.x1, y + h});
  }
  return out;
}
}  // namespace engine
