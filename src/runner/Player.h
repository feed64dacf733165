#pragma once
// The player's runner. It reads no input: it runs forward on its own and reacts to what its
// six rays sense at every physics step (jumps, climbs, slides, vaults, boosts, wall runs, the
// ledge assist, the forward push, respawns). Its state is the flags below plus the "On Air"
// parameter of its model's animation controller. The physics step and the event handlers are
// the skeleton both runner kinds share (runner/RunnerCore.h), with this runner's own branches.
//
// Scene structure: the root "Player" carries this component, a Rigidbody and a collider;
// child 0 is the model holder (child 0 first-place marker, child 1 the model with an Animator).
//
// Every field is registered (the scene sets the public ones; the rest show in state dumps).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Reflection.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Physics.h"

namespace game {

class Player : public engine::Component {
 public:
  engine::CompRef<engine::Rigidbody> _rigidbody;
  /// Forward push, wall-run drive and every jump impulse scale with it (scene data).
  float Speed = 0;
  /// The runner model (holder's child 1); every animation parameter goes to its controller.
  engine::ObjectRef player;
  /// Factor of the forward push and the jump impulses, 1 to 3.
  float multiplier = 1;
  /// Speed level, 2 to 4 once a speed-up has run.
  float MoveSpeed = 1;
  bool Onetime = true;  // armed
  bool JumpCheck = false;
  bool JumpCheckForward = false;
  bool Left = false;
  bool Right = false;
  bool wasclimb = true;
  bool ClimbCheck = false;
  bool timeCheck = false;
  bool Onetime2 = true;
  bool LeftRight = false;
  float timecheckCount = 0;  // seconds
  engine::CompRef<engine::ParticleEffect> Run;
  engine::CompRef<engine::ParticleEffect> jump;
  engine::CompRef<engine::ParticleEffect> land;
  engine::CompRef<engine::ParticleEffect> jumpleft;
  engine::CompRef<engine::ParticleEffect> jumpright;
  engine::CompRef<engine::ParticleEffect> Speedup;
  engine::CompRef<engine::ParticleEffect> speedlines;
  engine::CompRef<engine::ParticleEffect> bigjump;
  /// Character models, indexed by the saved "Selected".
  std::vector<engine::TemplateRef> players;
  /// Bracelet models, indexed by the saved "Selectedbrec".
  std::vector<engine::TemplateRef> Breclets;
  engine::ObjectRef lefthand;
  engine::ObjectRef righthand;
  /// World height at the previous late frame step.
  float height = 0;
  std::vector<std::string> ClimbObjects;
  std::vector<float> distance;
  std::vector<float> Tempdistance;
  std::vector<engine::ObjectRef> SpawnPositions;
  std::vector<engine::ObjectRef> Spawns;

  // Engine hooks.
  void onCreate() override;
  void start() override;
  void fixedUpdate() override;
  void lateUpdate() override;
  void onContactEnded(engine::SceneObject& other) override;
  void onTriggerEntered(engine::SceneObject& trigger) override;

  // Moves.
  void Jump();
  void BoostJump();
  void LeftRightJump();
  void IncSpeed(float speed);
  void OneTimeTrue();
  /// Respawn at the nearest child of any object tagged "Respawn".
  void FogCollide();
  /// Dresses the runner in the saved character and bracelets (also called by the shop).
  void ChangeCH();

  /// The prefix test of the course vocabulary.
  bool NameContain(const std::string& start, const engine::SceneObject& transform) const;
  /// The climbable test with this runner's `ClimbObjects` (`start` is not used).
  bool NameContains(const std::string& start, const engine::SceneObject& transform) const;

  static void reflect(engine::TypeBuilder<Player>& t);
};
}  // namespace game
