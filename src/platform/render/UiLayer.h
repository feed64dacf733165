#pragma once
// The screen UI kept in a texture of its own while it stays the same. On software GL every UI
// triangle costs the drawing thread its vertex work, setup and binning, each frame; a race's HUD
// (about 2,000 triangles of rounded boxes, icons and text) changes only a few times a second, so
// most frames lay the kept texture over the tiles the UI covers (a few dozen triangles) instead
// of drawing it again. The picture is the same: ImGui's own blending (source alpha for colour,
// one for alpha) leaves premultiplied colour and coverage in a cleared layer, and the layer goes
// over the frame with (1, 1 - alpha), which is the same sum as drawing each shape over it.
#include <memory>
#include <vector>

struct ImDrawList;

namespace engine {
class GlProgram;

/// Draws one ImGui draw list over a w x h target through the UI's renderer.
void drawUiList(ImDrawList& list, int w, int h);

class UiLayer {
 public:
  UiLayer();
  ~UiLayer();
  UiLayer(const UiLayer&) = delete;
  UiLayer& operator=(const UiLayer&) = delete;

  /// Whether the layer holds exactly what `list` draws at w x h pixels.
  bool holds(const ImDrawList& list, int w, int h) const;
  /// Draws `list` into the layer (through the UI's own renderer) and keeps a copy of what it
  /// drew. False when GL gives no render target; the caller then draws the list directly.
  bool update(ImDrawList& list, int w, int h);
  /// Lays the layer over the bound framebuffer.
  void composite();
  /// Drops what the layer holds (say, the font texture was built again).
  void forget() { held_ = false; }
  /// Tiles the last composite covered, and how many times the layer was drawn anew.
  size_t tiles() const { return quads_.size(); }
  long updates() const { return updates_; }

 private:
  bool makeTarget(int w, int h);
  void coverTiles(const ImDrawList& list, int w, int h);

  std::unique_ptr<GlProgram> program_;
  unsigned fbo_ = 0, tex_ = 0, shown_ = 0, vao_ = 0, vbo_ = 0;  // tex_: drawn into; shown_: its copy, sampled
  int w_ = 0, h_ = 0;
  bool held_ = false, failed_ = false;
  long updates_ = 0;
  // What the layer holds: the bytes of the list's commands, vertices and indices when it was drawn.
  std::vector<unsigned char> cmds_, vtx_, idx_;
  struct Quad {
    float x0, y0, x1, y1;  // window pixels, y down
  };
  std::vector<Quad> quads_;
};
}  // namespace engine
