// The player's runner: its moves and the respawn.
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "runner/CourseVocabulary.h"
#include "runner/EffectRef.h"
#include "runner/Player.h"
#include "runner/RunnerCore.h"
#include "runner/RunnerModel.h"
#include "runner/RunnerMotion.h"

namespace game {

void Player::Jump() {
  if (!Onetime || !_rigidbody.alive()) return;
  const float dt = physicsStepDuration();
  Onetime = false;
  JumpCheck = true;
  _rigidbody->setVelocity(engine::Vec3(0));
  _rigidbody->addImpulse(object().up() * dt * (Speed / 3.5f) * multiplier);
  _rigidbody->addImpulse(object().forward() * (Speed * 0.5f * multiplier) * dt);
  const ModelAnimator anim(player);
  anim.fire(anim::Jump);
  anim.setFloat(anim::JumpFloat, float(engine::Random::range(1, 8)));
  anim.setBool(anim::OnAir, true);
  invoke("OneTimeTrue", 0.2f);
}

// Unlike Jump, this keeps the current velocity and adds smaller impulses to it. IncSpeed comes
// last, so the impulses use the multiplier from before the raise; it also schedules the re-arming,
// 0.5 s later.
void Player::BoostJump() {
  if (!Onetime || !_rigidbody.alive()) return;
  const float dt = physicsStepDuration();
  Onetime = false;
  if (!fx::isPlaying(Speedup)) {
    fx::play(Speedup);
    fx::play(bigjump);
    fx::play(speedlines);
  }
  engine::Log::write("BOOOSSSSSTSTT");
  _rigidbody->addImpulse(object().up() * dt * (Speed / 12.0f) * multiplier);
  _rigidbody->addImpulse(object().forward() * dt * (Speed * 0.25f) * multiplier);
  const ModelAnimator anim(player);
  anim.fire(anim::Jump);
  anim.setFloat(anim::JumpFloat, float(engine::Random::range(1, 8)));
  anim.setBool(anim::OnAir, true);
  JumpCheck = true;
  IncSpeed(0.2f);
}

// Neither needs nor changes Onetime, so an unarmed runner can still leave a wall. The wall-run
// parameters are cleared even without a body.
void Player::LeftRightJump() {
  const ModelAnimator anim(player);
  if (_rigidbody.alive()) {
    const float dt = physicsStepDuration();
    _rigidbody->setVelocity(engine::Vec3(0));
    _rigidbody->addImpulse(object().up() * dt * (Speed * 0.5f) * multiplier);
    _rigidbody->addImpulse(object().forward() * dt * Speed * multiplier);
  }
  anim.setBool(anim::WallRunL, false);
  anim.setBool(anim::WallRunR, false);
}

// The multiplier stays one below the level, so level 2 gives 1 and level 4 gives 3. For the
// animation, level 2.5 becomes 3.5 and rounds to 4.
void Player::IncSpeed(float speed) {
  const float level = raisedSpeedLevel(MoveSpeed, speed, 2, 4);
  multiplier = level - 1;
  MoveSpeed = level;
  // Nearest integer, halves to even (the default rounding mode).
  ModelAnimator(player).setFloat(anim::Move, std::nearbyint(MoveSpeed + 1));
  invoke("OneTimeTrue", 0.5f);
}

void Player::OneTimeTrue() { Onetime = true; }

// The lists are emptied first because the spawns are appended; otherwise those of earlier respawns
// would pile up.
void Player::FogCollide() {
  const ModelAnimator anim(player);
  anim.setBool(anim::WallRunL, false);
  anim.setBool(anim::WallRunR, false);
  distance.clear();
  Tempdistance.clear();
  SpawnPositions.clear();
  Spawns.clear();
  for (engine::SceneObject* holder : engine::world().findAllWithTag(course::RespawnTag))
    for (engine::SceneObject* spawn : holder->children()) Spawns.emplace_back(spawn);
  SpawnPositions.insert(SpawnPositions.end(), Spawns.begin(), Spawns.end());
  runnercore::moveToNearestSpawn(*this, "Player: no spawn point (no child of an object tagged \"Respawn\"); staying in place");
}
}  // namespace game
