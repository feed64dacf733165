#pragma once
// Draws the frame's signs (gfx/Visuals.h Sign): each line of text as glyph quads from the UI
// font's atlas, depth-tested in the scene, in the distance fog, turned to read the right way round
// from the camera's side. Far away, where a glyph would shrink to a few pixels, the letters fade to
// a soft band instead of sparkling.
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/GlProgram.h"

struct ImFontGlyph;

namespace engine {
class SignRenderer {
 public:
  SignRenderer() = default;
  ~SignRenderer();
  SignRenderer(const SignRenderer&) = delete;
  SignRenderer& operator=(const SignRenderer&) = delete;
  /// Needs a current GL context. False with `error()` on failure.
  bool init();
  const std::string& error() const { return program_.error(); }
  /// Draws `l.signs` through camera `v` (blending and depth test as the caller set them). Nothing
  /// without an ImGui font atlas (no UI context). Returns the triangles drawn.
  long draw(const DrawList& l, const CameraView& v, const Mat4& viewProj);

 private:
  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0;
  size_t cap_ = 0;
  std::vector<float> verts_;
  std::vector<const ImFontGlyph*> glyphs_;
};
}  // namespace engine
