#pragma once
// Draws the UI widgets with ImGui from their state: canvases scaled from their reference size
// to the window, rectangles anchored to their parents, texts, images (tint, fill, picture or a
// rounded rectangle), buttons (interactable, hover, press), canvas group alpha, world-space
// labels projected from the main camera. Also answers which button a click lands on.
#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontAtlas.h"

struct ImDrawList;

namespace engine {
class World;
class SceneObject;
class Button;

class UiRenderer {
 public:
  /// A camera drawn in the middle of the UI (a preview camera inside a panel): called after every
  /// canvas whose order is <= `depth` and before the others.
  using CameraHook = std::function<void(const CameraView&)>;

  /// Lays out and draws every canvas into `screen` for a window of w x h pixels, the world-space
  /// labels into `labels` (drawn under it).
  void draw(World& world, const DrawList& list, ImDrawList& labels, ImDrawList& screen, int w, int h,
            float unscaledTime, const std::vector<const CameraView*>& overlayCameras, const CameraHook& hook);
  /// The same with labels and canvases in one list.
  void draw(World& world, const DrawList& list, ImDrawList& dl, int w, int h, float unscaledTime,
            const std::vector<const CameraView*>& overlayCameras, const CameraHook& hook) {
    draw(world, list, dl, dl, w, h, unscaledTime, overlayCameras, hook);
  }
  /// The button under a window point (pixels, y down) from the last draw, or nullptr. A panel
  /// drawn above a button hides it, as on the phone.
  Button* buttonAt(float x, float y) const;
  /// Window-pixel rectangles (x0, y0, x1, y1) of the live buttons of the last draw that are in
  /// view (no panel drawn over their centre).
  std::vector<std::array<float, 4>> buttonRects() const;
  /// Whether the last draw placed `b` with another picture over its centre (a panel drawn above
  /// it), so that a click there would not reach it.
  bool covered(const Button& b) const;
  /// Clicks the button under the point; true if one took the click.
  bool clickAt(float x, float y);
  void setPointer(float x, float y, bool down) { px_ = x, py_ = y, pdown_ = down; }
  FontAtlas& fonts() { return fonts_; }
  /// Screen rectangle (x0, y0, x1, y1; pixels, y down) of an object from the last draw.
  bool rectOf(const SceneObject& o, Vec4& out) const;
  /// Reference-to-window scale of the last draw.
  float scale() const { return scale_; }
  /// Whether the last draw laid the UI out in portrait.
  bool portrait() const { return portrait_; }
  /// A block of world-space labels as the last draw showed it (window pixels, y down).
  struct ShownLabel {
    float x0, y0, x1, y1;
    float alpha;
    bool stacked;  // false: no room was left and it was drawn faded in place
    std::vector<std::string> lines;
  };
  const std::vector<ShownLabel>& labelsShown() const { return shown_; }

 private:
  struct Frame {
    Vec2 min, size;  // reference units, y up
    Vec2 off{0};     // screen = off + k * ref (before the y flip)
    float k = 1;
    float alpha = 1;
  };
  struct Hit {
    Vec4 rect;
    ObjectRef obj;
  };
  void drawLabels(const DrawList& list, ImDrawList& dl, int w, int h);
  void visit(SceneObject& o, const Frame& parent, ImDrawList& dl);
  void drawText(SceneObject& o, const Frame& f, const Vec4& r, ImDrawList& dl);
  float animScale(SceneObject& o);
  Vec4 toScreen(const Frame& f, const Vec2& mn, const Vec2& sz) const;

  FontAtlas fonts_;
  std::vector<Hit> hits_;
  struct Placed {
    Vec4 rect;
    uint32_t frame;  // the draw that placed it
  };
  std::unordered_map<uint64_t, Placed> rects_;
  uint32_t frame_ = 0;
  size_t placed_ = 0;  // rectangles placed by the last draw
  struct AnimSeen {
    std::string state;
    float since = 0;
  };
  std::unordered_map<uint64_t, AnimSeen> anims_;
  std::vector<ShownLabel> shown_;
  float time_ = 0, scale_ = 1;
  int winH_ = 720;
  bool portrait_ = false;
  float px_ = -1, py_ = -1;
  bool pdown_ = false;
};
}  // namespace engine
