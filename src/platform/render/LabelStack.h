#pragma once
// Decluttering of world-space labels on screen: blocks that would overlap are stacked, the nearer
// one keeping its place and each farther one moving up just above what it would cover.
#include <vector>

namespace engine {

/// A block of label lines in window pixels (y down), with its distance from the camera.
struct LabelBlock {
  float x0, y0, x1, y1;
  float dist;
};

/// Where a block goes: `dy` pixels down (negative: up); `stacked` false when it found no room
/// within the allowed shift (it then stays where it was and is drawn faded, under the others).
struct LabelPlace {
  float dy = 0;
  bool stacked = true;
};

/// Places the blocks nearest first: a block that overlaps one placed before moves up until it
/// clears every placed block by `gap`, at most `maxShift` pixels and never above `top`. The
/// `keepClear` boxes (say, the character the camera follows) are placed before all of them and
/// never move. Returns one place per block, in the order given.
std::vector<LabelPlace> stackLabels(const std::vector<LabelBlock>& blocks, float gap, float maxShift, float top = 0,
                                    const std::vector<LabelBlock>& keepClear = {});
}  // namespace engine
