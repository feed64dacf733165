#pragma once
// A computer-driven runner. The same sensing as the player's runner with constants and
// branches of its own: no side kill, the forward push only on the ground, no climb-top nudge,
// jumps that keep the velocity and may add a random sideways force, spawn points under
// "Spawns", and a strength that grows with the saved stage. No planner, no path. The physics
// step and the event handlers are the skeleton shared with the player's runner
// (runner/RunnerCore.h), with this runner's own branches.
//
// Scene structure as the player's runner, plus child 2 of the root: the label holder.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Physics.h"

namespace game {

class Enemy : public engine::Component {
 public:
  engine::CompRef<engine::Rigidbody> _rigidbody;
  /// Push and impulse strength (scene data); setup adds 4 × the saved stage number.
  float Speed = 0;
  /// The runner model (holder's child 1).
  engine::ObjectRef player;
  /// Factor of the forward push and the jump impulses, 1 to 4.
  float multiplier = 1;
  /// Speed level, 1 to 4.
  float MoveSpeed = 1;
  bool Onetime = true;  // armed
  bool JumpCheck = false;
  bool JumpCheckForward = false;
  bool Left = false;
  bool Right = false;
  bool ClimbCheck = false;
  bool timeCheck = false;
  bool Onetime2 = true;
  bool LeftRight = false;
  float timecheckCount = 0;  // seconds
  std::vector<std::string> ClimbObjects;
  std::vector<float> distance;
  std::vector<float> Tempdistance;
  std::vector<engine::ObjectRef> SpawnPositions;

  void onCreate() override;
  void start() override;
  void fixedUpdate() override;
  void onContactEnded(engine::SceneObject& other) override;
  void onTriggerEntered(engine::SceneObject& trigger) override;

  void Jump();
  void BoostJump();
  void LeftRightJump();
  void IncSpeed(float speed);
  void OneTimeTrue();
  /// Respawn at the nearest child of the active object named "Spawns".
  void FogCollide();

  bool NameContain(const std::string& start, const engine::SceneObject& transform) const;
  bool NameContains(const std::string& start, const engine::SceneObject& transform) const;

  static void reflect(engine::TypeBuilder<Enemy>& t);
};
}  // namespace game
