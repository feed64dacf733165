#include "racers/Enemy.h"

#include <cstdint>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "prefkeys/PrefKeys.h"
#include "runner/CourseVocabulary.h"
#include "runner/RunnerModel.h"
#include "runner/RunnerMotion.h"
#include "runner/RunnerSensing.h"

namespace game {

void Enemy::onCreate() {
  multiplier = 1;
  MoveSpeed = 1;
  Onetime = true;
  Onetime2 = true;
  ClimbObjects.assign(course::kClimbObjects.begin(), course::kClimbObjects.end());
  distance.clear();
  Tempdistance.clear();
  SpawnPositions.clear();
}

void Enemy::start() {
  // 4 × stage as an integer (widened so that a hand-edited huge stage cannot overflow).
  Speed += float(int64_t(4) * prefkeys::LevelNo.get(0));
  player = engine::ObjectRef(findRunnerModel(object()));
  _rigidbody = engine::CompRef<engine::Rigidbody>(object().get<engine::Rigidbody>());
  if (!_rigidbody.alive()) engine::Log::write("Enemy '" + object().path() + "': no Rigidbody; the runner will not move");
}

bool Enemy::NameContain(const std::string& start, const engine::SceneObject& transform) const {
  return game::NameContain(start, transform);
}

bool Enemy::NameContains(const std::string&, const engine::SceneObject& transform) const {
  return game::NameContains(ClimbObjects, transform);
}

void Enemy::fixedUpdate() {
  refreshRunnerModel(player, object());
  engine::Physics::ignoreLayerCollision(course::kLayerRunners, course::kLayerRunners);
  if (!_rigidbody.alive()) return;
  const float dt = physicsStepDuration();
  senseForward(dt);
  senseGround(dt);
  senseClimbTop(dt);
  senseSide(true, dt);
  senseSide(false, dt);
  coolDownStep(timeCheck, timecheckCount, Onetime, dt);
}

void Enemy::senseForward(float dt) {
  const engine::Vec3 P = object().position();
  const Sensed F = senseRay(P, kWorldForward, raylen::kForward);
  if (!F) return;
  const float d = engine::distance(P, F.point);
  const ModelAnimator anim(player);
  engine::Rigidbody& body = *_rigidbody;

  switch (wallReach(NameContains("", *F.object), d)) {
    case WallReach::JumpRange:
      if (!JumpCheckForward && !ClimbCheck) {
        Jump();  // does nothing while unarmed; the flag changes all the same
        JumpCheckForward = true;
      }
      break;
    case WallReach::Climb:
      ClimbCheck = true;
      body.setVelocity(object().up() * 200.0f * dt);
      anim.setBool(anim::Climb, true);
      break;
    case WallReach::None:
      break;
  }

  if (!Onetime) return;
  const std::string& name = F.object->name();
  const int layer = F.object->layer();
  if (name == course::Slide && layer == course::kLayerSlide && d < reach::kSlide) {
    Onetime = false;
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, 0);
    IncSpeed(0.05f);
  } else if (name == course::Vault && layer == course::kLayerVault && d < reach::kVault) {
    Onetime = false;
    body.addImpulse(object().up() * dt * 10.0f);
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, float(engine::Random::range(3, 7)));
    IncSpeed(0.05f);
  } else if (name == course::JumpBoost && layer == course::kLayerBoostPad && d < reach::kBoostPad) {
    BoostJump();
  }
}

void Enemy::senseGround(float dt) {
  const engine::Vec3 P = object().position();
  const Sensed G = senseRay(P, kWorldDown, raylen::kDown);
  if (!G) {
    Jump();
    return;
  }
  const ModelAnimator anim(player);
  engine::Rigidbody& body = *_rigidbody;
  const float d = engine::distance(P, G.point);

  if (NameContains("", *G.object) && d < reach::kGrounded) {
    if (JumpCheck) {  // landing
      Onetime = true;
      JumpCheck = false;
      anim.setBool(anim::OnAir, false);
    }
    forwardPush(body, object(), Speed * multiplier, dt);
    if (isFogNear(G, object().position())) FogCollide();  // climbable, so never fog
    return;
  }

  if (!ClimbCheck && Onetime && !timeCheck && !anim.getBool(anim::OnAir)) {  // edge jump
    JumpCheckForward = false;
    Jump();
    if (isFogNear(G, object().position())) FogCollide();
    return;
  }

  // In the air: no forward push; the ledge assist needs "On Air" only.
  const engine::Vec3 A = P + kLookAheadOffset;
  const Sensed L = senseRay(A, kWorldDown, raylen::kDown);
  if (!L) return;
  if (anim.getBool(anim::OnAir) && engine::distance(A, L.point) < reach::kLedge) ledgeAssist(body, object(), dt);
  if (isFogNear(L, object().position())) FogCollide();
}

void Enemy::senseClimbTop(float dt) {
  if (!ClimbCheck) return;  // the ray could change nothing
  const engine::Vec3 B = object().position() + kClimbTopOffset;
  if (climbTop(senseRay(B, kWorldForward, raylen::kForward), B) == ClimbTop::Blocked) return;
  ClimbCheck = false;
  timeCheck = true;
  climbExit(*_rigidbody, object(), ModelAnimator(player), dt);  // the position stays
}

void Enemy::senseSide(bool right, float dt) {
  const Sensed S = senseRay(object().position(), right ? kWorldRight : kWorldLeft, raylen::kSide);
  const ModelAnimator anim(player);
  WallRunFlags flags{Onetime, JumpCheck, right ? Right : Left, right ? Left : Right, LeftRight, Onetime2};
  switch (wallRunSide(S, object().position(), flags, right ? anim::WallRunR : anim::WallRunL, anim, *_rigidbody,
                      object(), Speed, dt)) {
    case SideOutcome::JumpOff:
    case SideOutcome::WallGone:
      LeftRightJump();
      break;
    case SideOutcome::WallRun:
    case SideOutcome::Nothing:
      break;
  }
}

void Enemy::reflect(engine::TypeBuilder<Enemy>& t) {
  t.field("_rigidbody", &Enemy::_rigidbody)
      .field("Speed", &Enemy::Speed)
      .field("player", &Enemy::player)
      .field("multiplier", &Enemy::multiplier)
      .field("MoveSpeed", &Enemy::MoveSpeed)
      .field("Onetime", &Enemy::Onetime)
      .field("JumpCheck", &Enemy::JumpCheck)
      .field("JumpCheckForward", &Enemy::JumpCheckForward)
      .field("Left", &Enemy::Left)
      .field("Right", &Enemy::Right)
      .field("ClimbCheck", &Enemy::ClimbCheck)
      .field("timeCheck", &Enemy::timeCheck)
      .field("Onetime2", &Enemy::Onetime2)
      .field("LeftRight", &Enemy::LeftRight)
      .field("timecheckCount", &Enemy::timecheckCount)
      .field("ClimbObjects", &Enemy::ClimbObjects)
      .field("distance", &Enemy::distance)
      .field("Tempdistance", &Enemy::Tempdistance)
      .field("SpawnPositions", &Enemy::SpawnPositions);
  t.method("Jump", &Enemy::Jump)
      .method("BoostJump", &Enemy::BoostJump)
      .method("LeftRightJump", &Enemy::LeftRightJump)
      .method("IncSpeed", &Enemy::IncSpeed)
      .method("OneTimeTrue", &Enemy::OneTimeTrue)
      .method("FogCollide", &Enemy::FogCollide);
}
}  // namespace game
