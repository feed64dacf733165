#pragma once
// What one frame draws, gathered from the scene on the CPU (no GL here): instanced primitives,
// static collider meshes, blob shadows, particles, cameras, world-space labels and the
// environment. SceneGather fills it; SceneRenderer submits it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/Presentation.h"  // Pattern

namespace engine {
class Camera;
class Text;
class Sign;
class MeshCollider;
class SceneObject;

// Capsule: a whole capsule drawn as one instance (its ends pushed apart by the instance's
// stretch, see `Instance`).
enum class MeshId { Box, Sphere, Cylinder, Plane, Disc, Capsule, Count };
constexpr int kMeshCount = static_cast<int>(MeshId::Count);


struct Instance {
  /// Affine; a capsule keeps its stretch in the otherwise unused model[1].w: its straight part
  /// is 2 x stretch long in the model's units (its diameter is 1), so one mesh draws every length.
  Mat4 model{1};
  Vec4 color{1};
  Vec4 extra{0};  // x: emissive 0..1, y: Pattern
};

struct MeshDraw {
  const MeshCollider* mesh = nullptr;  // vertices/indices source (cached on the GPU by key)
  uint64_t key = 0;
  Instance inst;
};

struct Particle {
  Vec3 pos{0};
  float size = 0.1f;
  Vec4 color{1};
  Vec3 stretch{0};  // world-space streak (speed lines), 0 for round particles
};

struct CameraView {
  const Camera* camera = nullptr;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float fov = 60, nearPlane = 0.1f, farPlane = 600;
  int depth = 0;
  Vec3 viewport{0};  // x, y, size as fractions of the window (size 0: whole window)
  Vec3 portraitViewport{0};  // the same in a portrait window (size 0: as `viewport`)
  float portraitFov = 0;     // vertical field of view in a portrait window (0: `fov`)
  float portraitTilt = 0;    // degrees pitched further down in a portrait window
  Vec4 clearColor{0};
  bool clearDepthOnly = false;
  bool full() const { return viewport.z <= 0 || viewport.z >= 1; }
  /// The viewport for a window of the given orientation.
  const Vec3& viewportFor(bool portrait) const { return portrait && portraitViewport.z > 0 ? portraitViewport : viewport; }
  /// Vertical field of view in degrees (5..170) for a target of the given aspect ratio.
  float verticalFov(float aspect) const;
  /// The view's rotation for a target of the given aspect ratio (`portraitTilt` below 1).
  Quat rotationFor(float aspect) const;
  /// Projection * view for a target of the given aspect ratio (GL clip space); a target taller
  /// than wide (aspect < 1) uses `portraitFov` when set.
  Mat4 viewProj(float aspect) const;
};

struct EnvParams {
  Vec3 sunDir{-0.4f, -1, 0.3f};  // direction the light travels, normalised
  Vec4 sunColor{1, 0.96f, 0.88f, 1};
  Vec4 ambient{0.45f, 0.5f, 0.6f, 1};
  Vec4 skyTop{0.36f, 0.6f, 0.92f, 1};
  Vec4 skyHorizon{0.85f, 0.9f, 0.96f, 1};
  Vec4 fogColor{0.8f, 0.86f, 0.94f, 1};
  float fogStart = 60, fogEnd = 320;
};

struct WorldLabel {
  const Text* text = nullptr;
  Vec3 position{0};
  float alpha = 1;
};

struct WorldSign {
  const Sign* sign = nullptr;
  Mat4 model{1};  // the sign's object, world space
};

/// Opaque boxes that stay put for many frames (drawn from meshes merged once, StaticBatch):
/// `boxes` the whole set (models of unit boxes), `key` a number that changes whenever the set
/// does, `shown` the indices of the boxes this frame draws.
struct StaticBoxes {
  const std::vector<Instance>* boxes = nullptr;
  uint64_t key = 0;
  std::vector<uint32_t> shown;
};

struct DrawList {
  std::vector<Instance> opaque[kMeshCount];
  StaticBoxes statics;
  std::vector<Instance> transparent[kMeshCount];
  std::vector<MeshDraw> meshes;
  std::vector<Instance> outlined[kMeshCount];  // copies of opaque parts drawn with an outline
  Vec3 outlineColor{1};
  float outlinePixels = 0;
  std::vector<Instance> shadows;  // discs on the ground under runners
  std::vector<Particle> particles;
  std::vector<CameraView> cameras;  // sorted by depth
  std::vector<WorldLabel> labels;
  /// World bounds of each outlined object as drawn (its model and the markers about it): labels
  /// keep off their spot on the screen.
  std::vector<Aabb> keepClear;
  std::vector<WorldSign> signs;
  /// The objects with a Canvas the scene walk met, in its order (it does not go into them), and
  /// whether the walk filled the list (the UI pass walks the scene itself when not).
  std::vector<SceneObject*> canvases;
  bool canvasesWalked = false;
  EnvParams env;
  bool haveFogPlane = false;
  float fogPlaneY = -1e9f;  // top of the fog below the roofs (world y)
  void clear();
  size_t instanceCount() const;
};
}  // namespace engine
