#pragma once
// A small test world for game behaviour tests, header-only so that every test folder can use it
// without a library of its own.
//
//   testsupport::TestWorld tw;                       // fresh World + PhysicsWorld, all types,
//                                                    // in-memory prefs, quiet cleared log, seed 1
//   tw.roof(-10, 10);                                // a "Building" roof box, top face at y = 0
//   tw.wall(5, 4);                                   // a climbable wall, face at z = 5, 4 high
//   auto r = tw.placeRunner<game::Player>({});       // root + body + capsule + model structure
//   tw.begin();                                      // one zero-length frame: setups run
//   r.runner->fixedUpdate();                         // one physics step of the component alone
//   tw.stepFrames(50);                               // 50 frames of exactly one fixed step each
//
// Units: scene units and seconds. The runner's position is its capsule's centre; with the
// default capsule (height 2) a runner standing on a roof whose top is at y = 0 sits at y = 1.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"

namespace testsupport {
using engine::Vec3;
using json = nlohmann::json;

/// How a runner is built. Defaults give a runner standing on a roof top at y = 0.
struct RunnerSpec {
  std::string name = "Player";
  Vec3 position{0, 1, 0};  // capsule centre, world space
  float speed = 0;         // the component's Speed
  float mass = 1;          // kg
  float drag = 0;          // 1/s
  bool gravity = true;
  float radius = 0.4f;     // capsule radius
  float height = 2;        // capsule total height
  int layer = 8;
  bool withLabels = false;  // child 2 label holder (AI runners)
};

/// The pieces of a placed runner. `model` is the model placed with the runner (child 1 of the
/// holder); after a re-dress or a model swap ask `currentModel()`.
template <class T>
struct RunnerRig {
  engine::SceneObject* root = nullptr;
  T* runner = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::SceneObject* holder = nullptr;
  engine::SceneObject* marker = nullptr;
  engine::SceneObject* model = nullptr;

  engine::SceneObject* currentModel() const { return holder->child(1); }
  /// The controller of the model the runner drives now (its `player` reference).
  engine::Animator* anim() const {
    engine::SceneObject* m = runner->player.get();
    return m ? m->get<engine::Animator>() : nullptr;
  }
  bool onAir() const { return anim() && anim()->getBool("On Air"); }
};

class TestWorld {
 public:
  explicit TestWorld(float fixedDt = 0.02f, uint64_t seed = 1) {
    game::registerAllTypes();
    game::registerPresentation();
    world_ = std::make_unique<engine::World>();
    world_->addSystem(std::make_unique<engine::PhysicsWorld>());
    world_->clock().setFixedDeltaTime(fixedDt);
    engine::prefs().openInMemory();
    engine::Log::setEcho(false);
    engine::Log::clear();
    engine::Random::seed(seed);
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  engine::World& world() { return *world_; }
  float dt() const { return world_->clock().fixedDeltaTime(); }

  // --- course pieces --------------------------------------------------------------------
  /// A box collider object centred at `center` with full extents `size`.
  engine::SceneObject& box(const std::string& name, Vec3 center, Vec3 size, int layer = 0, bool trigger = false,
                           engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = world_->createObject(name, parent);
    o.setActive(false);
    o.setLayer(layer);
    o.setPosition(center);
    auto& c = o.add<engine::BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.setActive(true);
    return o;
  }
  /// A roof from z0 to z1 whose top face is at `topY`, 1 thick, `width` wide around x = 0.
  engine::SceneObject& roof(float z0, float z1, float topY = 0, float width = 6, const std::string& name = "Building") {
    return box(name, Vec3(0, topY - 0.5f, (z0 + z1) / 2), Vec3(width, 1, z1 - z0));
  }
  /// A climbable wall across the course: its near face at z = `face`, from `baseY` up `height`.
  engine::SceneObject& wall(float face, float height, float baseY = 0, float thickness = 1, float width = 6,
                            const std::string& name = "Building") {
    return box(name, Vec3(0, baseY + height / 2, face + thickness / 2), Vec3(width, height, thickness));
  }
  /// A wall beside the course, along z from z0 to z1, its inner face `gap` units from x = 0
  /// (to the right for `right`, else to the left), from y = `baseY` up `height`.
  engine::SceneObject& sideWall(bool right, float gap, float z0, float z1, const std::string& name = "Building",
                                float baseY = -1, float height = 6, engine::SceneObject* parent = nullptr) {
    const float x = right ? gap + 0.5f : -gap - 0.5f;
    return box(name, Vec3(x, baseY + height / 2, (z0 + z1) / 2), Vec3(1, height, z1 - z0), 0, false, parent);
  }
  /// The fog below the roofs: a wide thin trigger slab named "VerticalFog" with its top at `y`.
  engine::SceneObject& fog(float y, float z0 = -500, float z1 = 500) {
    return box("VerticalFog", Vec3(0, y - 0.5f, (z0 + z1) / 2), Vec3(400, 1, z1 - z0), 0, true);
  }
  /// A thin upright panel across the course with its near face at z = `face`, centred at
  /// height `y` (trigger by default, so that runners pass through it): pads, slides, vaults.
  engine::SceneObject& panel(const std::string& name, int layer, float face, float y = 1, bool trigger = true) {
    return box(name, Vec3(0, y, face + 0.05f), Vec3(4, 2, 0.1f), layer, trigger);
  }
  /// A boost pad ("JumpBoost", layer 11) the forward ray meets with its near face at `face`.
  engine::SceneObject& pad(float face, float y = 1) { return panel("JumpBoost", 11, face, y); }
  /// An empty object tagged "Respawn" (player spawn points are its children).
  engine::SceneObject& respawnGroup(const std::string& name = "Respawns") {
    engine::SceneObject& g = world_->createObject(name);
    g.setTag("Respawn");
    return g;
  }
  /// A spawn point under `group` at `pos`.
  engine::SceneObject& spawnPoint(engine::SceneObject& group, Vec3 pos, const std::string& name = "Spawn") {
    engine::SceneObject& s = world_->createObject(name, &group);
    s.setPosition(pos);
    return s;
  }

  // --- runners --------------------------------------------------------------------------
  /// A runner built like the game's: root (component T, Rigidbody, CapsuleCollider) with
  /// child 0 "ModelHolder" (child 0 "Marker", child 1 "Model" with an Animator) and, for
  /// `withLabels`, child 2 "Labels". The component's creation handler has run when this returns.
  template <class T>
  RunnerRig<T> placeRunner(const RunnerSpec& s) {
    RunnerRig<T> r;
    engine::SceneObject& root = world_->createObject(s.name);
    root.setActive(false);
    root.setLayer(s.layer);
    root.setPosition(s.position);
    auto& rb = root.add<engine::Rigidbody>();
    rb.mass = s.mass;
    rb.drag = s.drag;
    rb.useGravity = s.gravity;
    auto& cap = root.add<engine::CapsuleCollider>();
    cap.radius = s.radius;
    cap.height = s.height;
    engine::SceneObject& holder = world_->createObject("ModelHolder", &root);
    r.marker = &world_->createObject("Marker", &holder);
    r.model = &world_->createObject("Model", &holder);
    r.model->template add<engine::Animator>();
    if (s.withLabels) {
      engine::SceneObject& labels = world_->createObject("Labels", &root);
      world_->createObject("Place", &labels);
      world_->createObject("Name", &labels);
    }
    T& comp = root.add<T>();
    comp.Speed = s.speed;
    root.setActive(true);
    r.root = &root;
    r.runner = &comp;
    r.body = &rb;
    r.holder = &holder;
    return r;
  }
  /// A particle effect on its own object, for a runner's effect fields.
  engine::ParticleEffect& effect(const std::string& name) {
    return world_->createObject(name).add<engine::ParticleEffect>();
  }

  /// Builds objects (and templates) from scene JSON, as a scene file would
  /// ({"templates": {...}, "objects": [...]}). Throws engine::SceneError on a fault.
  void loadScene(const json& scene) { engine::SceneLoader(*world_).loadSceneJson(scene.dump(), "test-scene"); }

  // --- templates ------------------------------------------------------------------------
  engine::TemplateRef addTemplate(const std::string& name, const json& node) {
    const engine::Template& t = world_->templates().add(name, "test", node);
    engine::TemplateRef ref;
    ref.tpl = &t;
    ref.name = name;
    return ref;
  }
  /// A character model: an Animator on its root and the bone chains down to both hands
  /// (either hand can be left out).
  static json characterNode(const std::string& name, bool leftHand = true, bool rightHand = true) {
    auto chain = [](const std::vector<std::string>& names) {
      json leaf;
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        json n = {{"name", *it}};
        if (!leaf.is_null()) n["children"] = json::array({leaf});
        leaf = n;
      }
      return leaf;
    };
    json arms = json::array();
    if (leftHand)
      arms.push_back(chain({"mixamorig:LeftShoulder", "mixamorig:LeftArm", "mixamorig:LeftForeArm", "mixamorig:LeftHand"}));
    if (rightHand)
      arms.push_back(
          chain({"mixamorig:RightShoulder", "mixamorig:RightArm", "mixamorig:RightForeArm", "mixamorig:RightHand"}));
    json spine2 = {{"name", "mixamorig:Spine2"}, {"children", arms}};
    json spine1 = {{"name", "mixamorig:Spine1"}, {"children", json::array({spine2})}};
    json spine = {{"name", "mixamorig:Spine"}, {"children", json::array({spine1})}};
    json hips = {{"name", "mixamorig:Hips"}, {"children", json::array({spine})}};
    return {{"name", name},
            {"components", json::array({{{"type", "Animator"}}})},
            {"children", json::array({hips})}};
  }

  // --- time -----------------------------------------------------------------------------
  /// One frame of zero length: pending setups run, no physics step.
  void begin() { world_->frame(0); }
  /// `n` frames of exactly one fixed step each (physics steps, due calls, frame steps, late
  /// frame steps, removals).
  void stepFrames(int n) {
    for (int i = 0; i < n; ++i) world_->frame(dt());
  }
  /// Frames of one fixed step until `seconds` of game time have passed.
  void runSeconds(float seconds) { stepFrames(int(seconds / dt() + 0.5f)); }

 private:
  std::unique_ptr<engine::World> world_;
};
}  // namespace testsupport
