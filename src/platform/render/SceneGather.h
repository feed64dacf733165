#pragma once
// Walks the scene graph once per frame and fills a DrawList: Shapes as lit primitives, static
// colliders without a Shape in the looks the game registered (by name and layer), humanoid models posed
// from their animation controllers, blob shadows under bodies, particle effects, cameras,
// world-space labels and the environment. Reads the scene; never changes it.
#include <typeinfo>
#include <unordered_map>

#include "platform/gfx/Presentation.h"
#include "platform/render/DrawList.h"
#include "platform/render/Particles.h"

namespace engine {
class World;
class SceneObject;
class Animator;
class Component;

class SceneGather {
 public:
  /// Fills `out` from `w`. `realDt`: unscaled seconds since the last gather (particles).
  void gather(World& w, float realDt, DrawList& out);
  ParticleSimulator& particles() { return particles_; }

 private:
  struct Ctx;
  void visit(SceneObject& o, const Mat4* posedParent, const Animator* rig, Ctx& c);
  void addShape(SceneObject& o, const Mat4& m, Ctx& c);
  void addColliders(SceneObject& o, const Mat4& m, Ctx& c);
  void addShadow(SceneObject& o, Ctx& c, float alpha);
  /// Fades the bodies by the main camera that stand nearer it than the registered focus.
  void fadeNearCamera(Ctx& c);
  void addBackdrop(Ctx& c);
  /// Which of the kinds the walk looks for a component is, found once per exact type.
  enum : unsigned {
    kCanvas = 1, kAnimator = 2, kShape = 4, kBody = 8, kText = 16, kSign = 32, kCamera = 64, kEnvironment = 128, kEffect = 256, kHold = 512
  };
  unsigned kindsOf(const Component& comp);
  std::unordered_map<const std::type_info*, unsigned> kinds_;
  ParticleSimulator particles_;
  BackdropCache backdrop_;
  int backdropBuilds_ = -1;
  uint64_t backdropKey_ = 0;
  std::vector<Instance> backdropBoxes_;
};

/// The registered look of a collider drawn without a Shape (gfx/Presentation.h), and its colour
/// from the look's palette.
const Look& colliderLook(const SceneObject& o, Vec4& color);
}  // namespace engine
