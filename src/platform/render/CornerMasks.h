#pragma once
// Anti-aliased rounded rectangles in 18 triangles instead of ImGui's 46-58: nine textured quads,
// the corners from coverage masks kept in the font atlas, the edges from the masks' last column or
// row, the middle from the atlas's white pixel. The masks hold what ImGui's own fill covers: its
// polygon (the same arc samples) and its one-pixel fringe (coverage 0.5 minus the distance to the
// nearest edge line), sampled four times a pixel so that the linear filter reads it as if at the
// pixel's centre. On software GL every triangle costs the submitting thread about a thousand
// instructions; boxes drawn anew every frame (labels that move) pay that each frame.
#include <vector>

struct ImFontAtlas;
struct ImDrawList;

namespace engine {

class CornerMasks {
 public:
  /// Radii with a mask, in steps of 1 / kSteps pixel.
  static constexpr float kMinRadius = 4, kMaxRadius = 16;
  static constexpr int kSteps = 8, kSamples = 4;  // mask texels a pixel
  /// Reserves the masks' room in `atlas`: call after its fonts are added, before it is built.
  void reserve(ImFontAtlas& atlas);
  /// Fills the masks into the built atlas's alpha texture (before it is turned into RGBA),
  /// tessellating as ImGui does with `maxError` (the style's CircleTessellationMaxError).
  void paint(ImFontAtlas& atlas, float maxError);
  /// As `dl.AddRectFilled(a, b, col, rounding)` with every corner rounded (a = (x0, y0),
  /// b = (x1, y1)); ImGui's own fill when no mask fits (the radius out of range, no
  /// anti-aliasing, masks not painted).
  void fill(ImDrawList& dl, float x0, float y0, float x1, float y1, unsigned col, float rounding) const;
  /// The mask for a radius as ImGui would round it, or -1.
  int maskFor(float radius) const;

 private:
  struct Mask {
    int rect = -1;  // the atlas's custom rectangle
    float radius = 0;
    int size = 0;  // texels a side
    bool usable = false;
    float u0 = 0, v0 = 0, du = 0, dv = 0;  // UV of the mask's first texel's corner, of one texel
  };
  std::vector<Mask> masks_;
  float whiteU_ = 0, whiteV_ = 0;
  float maxError_ = 0;  // the tessellation the masks were painted for
  bool painted_ = false;
};
}  // namespace engine
