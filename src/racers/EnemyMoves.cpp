// The AI runner: its moves and the respawn.
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "racers/Enemy.h"
#include "runner/CourseVocabulary.h"
#include "runner/RunnerCore.h"
#include "runner/RunnerModel.h"
#include "runner/RunnerMotion.h"

namespace game {

// Works only while armed and disarms itself, so repeated calls do nothing until Onetime is set
// again.
void Enemy::Jump() {
  if (!Onetime || !_rigidbody.alive()) return;  // no random draw either
  const float dt = physicsStepDuration();
  // The AI's only sideways steering: one jump in five to each side.
  const int r = engine::Random::range(0, 4);
  if (r == 1) _rigidbody->addForce(object().right() * Speed * 12.0f * dt);
  if (r == 2) _rigidbody->addForce(-object().right() * Speed * 12.0f * dt);
  Onetime = false;
  JumpCheck = true;
  // With Speed 220 and multiplier 2 the upward impulse is 200 × dt.
  _rigidbody->addImpulse(object().up() * dt * (Speed / 2.2f) * multiplier);
  ModelAnimator(player).setBool(anim::OnAir, true);
}

// Does not test Onetime, so a boost also works on a disarmed runner.
void Enemy::BoostJump() {
  if (!_rigidbody.alive()) return;
  const float dt = physicsStepDuration();
  Onetime = false;
  JumpCheck = true;
  // Both impulses below use the base factor whatever the speed level; IncSpeed then sets
  // multiplier again from MoveSpeed, which is not reset here.
  multiplier = 1;
  _rigidbody->addImpulse(object().up() * dt * (Speed * 0.5f) * multiplier);
  _rigidbody->addImpulse(object().forward() * dt * 100.0f * multiplier);
  const ModelAnimator anim(player);
  anim.fire(anim::Jump);
  anim.setFloat(anim::JumpFloat, float(engine::Random::range(1, 8)));
  anim.setBool(anim::OnAir, true);
  IncSpeed(0.1f);
}

void Enemy::LeftRightJump() {
  // The full Speed counts here: 220 gives 220 × dt at multiplier 1, against 100 × dt in Jump.
  if (_rigidbody.alive()) _rigidbody->addImpulse(object().up() * physicsStepDuration() * Speed * multiplier);
  const ModelAnimator anim(player);
  anim.setBool(anim::WallRunL, false);
  anim.setBool(anim::WallRunR, false);
}

void Enemy::IncSpeed(float speed) {
  // Starts from MoveSpeed rather than multiplier, so the reset in BoostJump does not lose the
  // level reached.
  const float level = raisedSpeedLevel(MoveSpeed, speed, 1, 4);
  multiplier = level;
  MoveSpeed = level;
  ModelAnimator(player).setFloat(anim::Move, MoveSpeed);
  // Re-arms the runner half a second later; the string must match the method name registered in
  // Enemy::reflect.
  invoke("OneTimeTrue", 0.5f);
}

void Enemy::OneTimeTrue() { Onetime = true; }

void Enemy::FogCollide() {
  // Rebuilt on every respawn, so no spawn points or distances from an earlier one remain.
  distance.clear();
  Tempdistance.clear();
  SpawnPositions.clear();
  if (engine::SceneObject* spawns = engine::world().find(course::AiSpawns))
    for (engine::SceneObject* spawn : spawns->children()) SpawnPositions.emplace_back(spawn);
  runnercore::moveToNearestSpawn(
      *this, "Enemy '" + object().name() + "': no spawn point (no active \"Spawns\" with a child); staying in place");
}
}  // namespace game
