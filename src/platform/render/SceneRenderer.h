#pragma once
// Submits a DrawList to OpenGL: sky, lit instanced primitives, collider meshes, blob shadows,
// transparent objects and particles, once per camera.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/DrawList.h"
#include "platform/render/GlProgram.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Shaders.h"
#include "platform/render/SignRenderer.h"
#include "platform/render/StaticBatch.h"

namespace engine {

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  /// Builds programs and buffers (needs a current GL context). False with `error()` on failure.
  bool init();
  const std::string& error() const { return error_; }
  /// Uploads the frame's instances once (every camera of the frame draws from them), leaving out
  /// those no camera of the frame can see in a target of targetW x targetH pixels. Call before the
  /// frame's first drawCamera.
  void beginFrame(const DrawList& list, int targetW, int targetH);
  /// Instances uploaded by the last beginFrame (after culling).
  size_t uploadedInstances() const { return frame_.size() + statics_.preparedBoxes(); }
  /// Static boxes the last beginFrame drew from their merged faces.
  size_t mergedBoxes() const { return statics_.preparedBoxes(); }
  /// Draws `list` through camera `v` into the pixel rectangle (x, y, w, h) of a target of
  /// `targetW` x `targetH` pixels (y from the bottom). `time`: seconds, animates the fog.
  void drawCamera(const DrawList& list, const CameraView& v, int x, int y, int w, int h, float time);
  /// The pixel rectangle a camera covers in a target of the given size.
  static void cameraRect(const CameraView& v, int targetW, int targetH, int& x, int& y, int& w, int& h);
  /// Number of GL draw calls of the last drawCamera (for benchmarks).
  int drawCalls() const { return drawCalls_; }
  /// Triangles submitted by the last drawCamera (for benchmarks).
  long triangles() const { return triangles_; }
  /// The renderer's shortcuts, on unless full detail is asked for: round primitives (spheres,
  /// cylinders, capsules) that show small in every camera of the frame are drawn with fewer
  /// segments, and opaque closed primitives without their back faces. Full detail draws every
  /// primitive at full tessellation and both sides of every triangle, lit by the one program
  /// that reads each instance's pattern instead of the pattern's own variant (comparisons and tests).
  void setFullDetail(bool on) { fullDetail_ = on; }

 private:
  static constexpr int kLevels = kDetailLevels;
  // A round primitive whose outline shows a radius of at least [0] pixels is drawn at level 0
  // (14 segments), from [1] at level 1 (10), from [2] at level 2 (6), below at level 3 (4). At
  // these radii the coarser outline strays at most three quarters of a pixel from the circle
  // (r (1 - cos(pi / segments)); the octahedron of 4 segments where it is farthest in, at the
  // middle of a face, r (1 - cos(pi / 4) cos(pi / 4))).
  static constexpr float kDetailRadiusPx[kLevels - 1] = {15, 5.6f, 1.8f};
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, endVbo = 0;
    int indexCount = 0;
  };
  void makeMesh(GpuMesh& g, const struct MeshData& d);
  struct Range {
    size_t first = 0, count = 0;
  };
  // Instances of one mesh at one level (or mirrored) drawn by one lit variant, in one call.
  struct Batch {
    int mesh = 0, group = 0, pattern = 0;
    Range r;
  };
  void drawInstances(const GpuMesh& g, Range r);
  void useLit(int pattern, const DrawList& l, const CameraView& v, const Mat4& vp, float time);
  void drawBatches(const std::vector<Batch>& batches, const DrawList& l, const CameraView& v, const Mat4& vp, float time,
                   bool cull);
  void setLitUniforms(GlProgram& p, const DrawList& l, const CameraView& v, const Mat4& vp, float time);
  const GpuMesh& colliderMesh(const MeshDraw& d);

  void drawOutline(const DrawList& l, const CameraView& v, const Mat4& vp, int w, int h);
  // The lit variants, one per pattern, and at [kLitAll] the one that branches on the instance's.
  static constexpr int kLitAll = shaders::kLitPatterns;
  GlProgram lit_[kLitAll + 1], sky_, shadow_, particle_, outline_;
  int litInUse_ = -1;  // the lit program in use in this camera's passes, -1 for another
  SignRenderer signs_;
  // Instances of a mesh are drawn in groups: one per level, then the mirrored ones (a model
  // matrix with a negative determinant turns the triangles' winding), at level 0, both sides;
  // opaque boxes seen by one camera, by the eye's octant in the box's frame, each drawn from the
  // three faces towards it (the other three face away).
  static constexpr int kMirrored = kLevels, kFacing = kLevels + 1, kGroups = kFacing + 8;
  GpuMesh prim_[kMeshCount][kLevels], boxFaces_[8];
  const GpuMesh& meshOf(int mesh, int group) const;
  std::unordered_map<uint64_t, GpuMesh> colliderMeshes_;
  static constexpr int kRing = 3;  // buffers in flight, so an upload never waits for the GPU
  unsigned instanceVbo_ = 0;       // attribute layout holder
  unsigned instRing_[kRing] = {}, partRing_[kRing] = {};
  size_t instCap_[kRing] = {}, partCap_[kRing] = {};
  int ring_ = 0;
  void upload(unsigned buf, size_t& cap, const void* data, size_t bytes);
  std::vector<Batch> opaque_, transparent_, outlined_;
  Range shadowR_;
  std::vector<Range> meshR_;
  unsigned skyVao_ = 0, particleVao_ = 0, particleQuad_ = 0, particleInst_ = 0;
  std::vector<Instance> frame_;
  std::vector<float> particleScratch_;
  int drawCalls_ = 0;
  long triangles_ = 0;
  bool fullDetail_ = false;
  // Instances binned by (pattern, mesh, group), in that order, while a frame is gathered.
  std::vector<Instance> bins_[shaders::kLitPatterns * kMeshCount * kGroups];
  StaticBatch statics_;
  std::vector<Vec3> eyes_;
  std::string error_;
};
}  // namespace engine
