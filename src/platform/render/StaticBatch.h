#pragma once
// Boxes that stay put for many frames, drawn in one call instead of one instance each. On
// software GL each instance of an instanced draw costs the submitting thread about 2,400
// instructions beyond its triangles, and every box pays for its six faces though at most three
// face the camera. Here the boxes are merged once into world-space faces; each frame picks the
// boxes to draw as the instanced path would (those asked for whose bounding sphere a camera
// sees), and of those only the faces some camera looks at, and uploads their vertices one after
// another (software GL shades every vertex between the lowest and highest index it is given, so
// the frame's vertices are kept together). The boxes are grouped on a grid in xz so that a cell
// wholly inside or wholly outside the view is decided at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/DrawList.h"

namespace engine {

/// Cuts an upright box (the model of a unit box) at height `cutY`, keeping the part above it:
/// false when the whole box lies below. A box that is not upright is kept whole.
bool trimBoxBelow(Instance& in, float cutY);

/// The sphere about a unit primitive's model that the renderer culls it by: its centre and
/// 0.87 x its longest axis (a capsule's stretch reaching further along its own).
float cullRadius(const Instance& in);

/// The merged faces of a set of boxes, without GL (tests build it alone).
struct MergedBoxes {
  /// Per vertex: world position, normal (as the lit shader derives it from the box's model),
  /// colour and extras of its box. Four vertices a face, wound outward as (0 1 2) (0 2 3).
  static constexpr int kFloats = 14, kFaceFloats = 4 * kFloats;
  std::vector<float> vertices;
  std::vector<Vec4> planes;  // one a face: dot(xyz, eye) + w > 0 where an eye sees its front
  struct Box {  // one per box given, in the given order
    Vec3 centre{0};
    float radius = 0;  // cullRadius of the box as drawn (after the cut)
    uint32_t firstFace = 0, faces = 0;  // no faces when it lies wholly below the cut
    uint32_t cell = 0;
    int pattern = 0;  // its surface pattern as the lit shader reads it, int(extra.y + 0.5)
  };
  std::vector<Box> boxes;
  struct Cell {
    Vec3 centre{0};
    float radius = 0;  // holds every sphere of its boxes
    uint32_t firstMember = 0, members = 0;  // into `members`
    bool any = false;  // some box of it has faces
  };
  std::vector<Cell> cells;  // by grid column (x), then row (z)
  std::vector<uint32_t> members;  // the boxes of each cell, cell by cell
  std::vector<int> patterns;  // the patterns of the boxes with faces, each once, as first met
};
/// Merges `boxes` (models of unit boxes) on a grid of `cellSize` in xz, each box cut at `cutY`
/// first (see trimBoxBelow; -1e30 for none). Winding stays outward for mirrored models.
MergedBoxes mergeBoxes(const std::vector<Instance>& boxes, float cellSize, float cutY);

/// How much of a sphere the cameras of a frame see: not at all, in part, or wholly inside one's view.
enum class Sight { None, Part, Whole };

/// The merged boxes on the GPU, drawn with the lit shader's inputs (an identity instance).
class StaticBatch {
 public:
  StaticBatch() = default;
  StaticBatch(const StaticBatch&) = delete;
  StaticBatch& operator=(const StaticBatch&) = delete;
  ~StaticBatch();
  /// Chooses and uploads this frame's faces: of the boxes in `set`, those it shows that a camera
  /// sees (`sight` of a sphere), cut at `cutY`, and of their faces those that face one of `eyes`
  /// (every face when `allFaces`). The set is merged again when its key or the cut is new.
  void prepare(const StaticBoxes& set, float cutY, const std::function<Sight(const Vec3&, float)>& sight,
               const std::vector<Vec3>& eyes, bool allFaces);
  /// Draws the prepared faces, a call per surface pattern after `use(pattern)` has bound the
  /// program for it; returns the triangles submitted.
  long draw(int& drawCalls, const std::function<void(int pattern)>& use) const;
  /// Boxes prepared for drawing by the last prepare (for tests and benchmarks).
  size_t preparedBoxes() const { return preparedBoxes_; }
  /// Grid size of the cells in world units.
  static constexpr float kCellSize = 60;

 private:
  struct Slot {
    uint64_t key = 0;
    float cutY = 0;
    bool built = false;
    MergedBoxes merged;
  };
  Slot slots_[2];  // two cuts kept (the cameras above the fog layer and not), so neither rebuilds
  int current_ = -1, lastBuilt_ = 1;
  static constexpr int kRing = 3;  // vertex buffers in flight, so an upload never waits for the GPU
  unsigned vao_[kRing] = {}, vbo_[kRing] = {}, ibo_ = 0, instance_ = 0;
  size_t vboCap_[kRing] = {}, iboQuads_ = 0;
  int ringAt_ = 0;
  void makeBuffers();
  std::vector<uint8_t> shown_;
  std::vector<uint32_t> shownPerCell_;
  std::vector<float> frame_;  // this frame's vertices, pattern by pattern
  std::vector<uint32_t> chosen_;  // this frame's boxes
  struct Range {
    int pattern;
    uint32_t firstQuad, quads;
  };
  std::vector<Range> ranges_;
  size_t preparedBoxes_ = 0;
};
}  // namespace engine
