#include "runner/Player.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "runner/CourseVocabulary.h"
#include "runner/EffectRef.h"
#include "runner/RunnerModel.h"
#include "runner/RunnerMotion.h"
#include "runner/RunnerSensing.h"

namespace game {

void Player::onCreate() {
  multiplier = 1;
  MoveSpeed = 1;
  Onetime = true;
  wasclimb = true;
  Onetime2 = true;
  ClimbObjects.assign(course::kClimbObjects.begin(), course::kClimbObjects.end());
  distance.clear();
  Tempdistance.clear();
  SpawnPositions.clear();
  Spawns.clear();
}

void Player::start() {
  ChangeCH();
  height = object().position().y;
  // Still the model being replaced; the model check picks up the new one once it is gone.
  player = engine::ObjectRef(findRunnerModel(object()));
  _rigidbody = engine::CompRef<engine::Rigidbody>(object().get<engine::Rigidbody>());
  if (!_rigidbody.alive()) engine::Log::write("Player '" + object().path() + "': no Rigidbody; the runner will not move");
}

bool Player::NameContain(const std::string& start, const engine::SceneObject& transform) const {
  return game::NameContain(start, transform);
}

bool Player::NameContains(const std::string&, const engine::SceneObject& transform) const {
  return game::NameContains(ClimbObjects, transform);
}

void Player::fixedUpdate() {
  refreshRunnerModel(player, object());
  engine::Physics::ignoreLayerCollision(course::kLayerRunners, course::kLayerRunners);
  if (!_rigidbody.alive()) return;  // no body: nothing to sense for or push
  const float dt = physicsStepDuration();
  senseForward(dt);
  senseGround(dt);
  senseClimbTop(dt);
  senseSide(true, dt);
  senseSide(false, dt);
  coolDownStep(timeCheck, timecheckCount, Onetime, dt);
}

void Player::speedUpTail() {
  fx::playIfIdle(Speedup);
  IncSpeed(0.1f);
}

void Player::senseForward(float dt) {
  const engine::Vec3 P = object().position();
  const Sensed F = senseRay(P, kWorldForward, raylen::kForward);
  if (!F) return;
  const float d = engine::distance(P, F.point);
  const ModelAnimator anim(player);
  engine::Rigidbody& body = *_rigidbody;

  switch (wallReach(NameContains("", *F.object), d)) {
    case WallReach::JumpRange:
      if (!JumpCheckForward && !ClimbCheck) {
        Jump();  // does nothing while unarmed; the flags change all the same
        wasclimb = false;
        JumpCheckForward = true;
      }
      break;
    case WallReach::Climb:
      wasclimb = true;
      ClimbCheck = true;
      fx::stop(Run);
      body.setVelocity(object().up() * 200.0f * dt);
      anim.setBool(anim::Climb, true);
      break;
    case WallReach::None:
      break;
  }

  if (!Onetime) return;
  const std::string& name = F.object->name();
  const int layer = F.object->layer();
  bool slide = false;
  for (const char* s : course::kPlayerSlideGroup)
    if (name == s) {
      slide = true;
      break;
    }
  if (slide && layer == course::kLayerSlide && d < reach::kSlide) {
    Onetime = false;
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, 0);
    speedUpTail();
  } else if (name == course::Vault && layer == course::kLayerVault && d < reach::kVault) {
    Onetime = false;
    body.addImpulse(object().up() * dt * 10.0f);
    if (engine::SceneObject* parent = F.object->parent()) engine::Log::write(parent->name());
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, float(engine::Random::range(3, 7)));
    speedUpTail();
  } else if (name == course::JumpBoost && layer == course::kLayerBoostPad && d < reach::kBoostPad) {
    BoostJump();
  }
}

void Player::senseGround(float dt) {
  const engine::Vec3 P = object().position();
  const Sensed G = senseRay(P, kWorldDown, raylen::kDown);
  if (!G) {
    engine::Log::write("Else");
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
      if (!fx::isPlaying(land) && !wasclimb) fx::play(land);
      anim.setBool(anim::OnAir, false);
    }
    fx::playIfIdle(Run);
    forwardPush(body, object(), Speed * multiplier, dt);
    return;
  }

  // Not grounded. Edge jump, tested in this order.
  if (!ClimbCheck && Onetime && !timeCheck && !anim.getBool(anim::OnAir)) {
    JumpCheckForward = false;
    wasclimb = false;
    if (!fx::isPlaying(jump)) {
      fx::play(jump);
      fx::play(speedlines);
      fx::stop(Run);
    }
    Jump();
    if (isFogNear(G, object().position())) FogCollide();
    return;
  }

  const engine::Vec3 A = P + kLookAheadOffset;
  const Sensed L = senseRay(A, kWorldDown, raylen::kDown);
  if (!L) return;
  if (Onetime && anim.getBool(anim::OnAir) && engine::distance(A, L.point) < reach::kLedge) ledgeAssist(body, object(), dt);
  forwardPush(body, object(), Speed * multiplier, dt);
  if (isFogNear(L, object().position())) FogCollide();
}

void Player::senseClimbTop(float dt) {
  if (!ClimbCheck) return;  // the ray could change nothing
  const engine::Vec3 P = object().position();
  const engine::Vec3 B = P + kClimbTopOffset;
  const Sensed hit = senseRay(B, kWorldForward, raylen::kForward);
  const ClimbTop top = climbTop(hit, B);
  if (top == ClimbTop::Blocked) return;
  ClimbCheck = false;
  timeCheck = true;
  if (top == ClimbTop::FreeBeyondHit) object().setPosition(P + engine::Vec3(0, 0, 0.5f));
  climbExit(*_rigidbody, object(), ModelAnimator(player), dt);
}

void Player::senseSide(bool right, float dt) {
  const Sensed S = senseRay(object().position(), right ? kWorldRight : kWorldLeft, raylen::kSide);
  if (S) {
    // Side kill zone: a collider whose parent is named for the far side.
    engine::SceneObject* parent = S.object->parent();
    const char* killParent = right ? course::KillParentOnRight : course::KillParentOnLeft;
    if (parent && parent->name() == killParent && engine::distance(object().position(), S.point) < reach::kSideKill)
      FogCollide();
  }
  const ModelAnimator anim(player);
  WallRunFlags flags{Onetime, JumpCheck, right ? Right : Left, right ? Left : Right, LeftRight, Onetime2};
  // The wall-run tests measure from the position now (after a side kill: the spawn point).
  switch (wallRunSide(S, object().position(), flags, right ? anim::WallRunR : anim::WallRunL, anim, *_rigidbody,
                      object(), Speed, dt)) {
    case SideOutcome::JumpOff:
      LeftRightJump();
      fx::playIfIdle(right ? jumpright : jumpleft);
      break;
    case SideOutcome::WallGone:
      LeftRightJump();
      break;
    case SideOutcome::WallRun:
    case SideOutcome::Nothing:
      break;
  }
}

void Player::lateUpdate() {
  const float y = object().position().y;
  if (_rigidbody.alive() && height > y && ModelAnimator(player).getBool(anim::OnAir) && !Left && !Right) {
    const float frameDt = engine::world().clock().frameDeltaTime();
    _rigidbody->addImpulse(-object().up() * 25.0f * frameDt);
    _rigidbody->addImpulse(object().forward() * 20.0f * frameDt);
  }
  height = y;
}

void Player::reflect(engine::TypeBuilder<Player>& t) {
  t.field("_rigidbody", &Player::_rigidbody)
      .field("Speed", &Player::Speed)
      .field("player", &Player::player)
      .field("multiplier", &Player::multiplier)
      .field("MoveSpeed", &Player::MoveSpeed)
      .field("Onetime", &Player::Onetime)
      .field("JumpCheck", &Player::JumpCheck)
      .field("JumpCheckForward", &Player::JumpCheckForward)
      .field("Left", &Player::Left)
      .field("Right", &Player::Right)
      .field("wasclimb", &Player::wasclimb)
      .field("ClimbCheck", &Player::ClimbCheck)
      .field("timeCheck", &Player::timeCheck)
      .field("Onetime2", &Player::Onetime2)
      .field("LeftRight", &Player::LeftRight)
      .field("timecheckCount", &Player::timecheckCount)
      .field("Run", &Player::Run)
      .field("jump", &Player::jump)
      .field("land", &Player::land)
      .field("jumpleft", &Player::jumpleft)
      .field("jumpright", &Player::jumpright)
      .field("Speedup", &Player::Speedup)
      .field("speedlines", &Player::speedlines)
      .field("bigjump", &Player::bigjump)
      .field("players", &Player::players)
      .field("Breclets", &Player::Breclets)
      .field("lefthand", &Player::lefthand)
      .field("righthand", &Player::righthand)
      .field("height", &Player::height)
      .field("ClimbObjects", &Player::ClimbObjects)
      .field("distance", &Player::distance)
      .field("Tempdistance", &Player::Tempdistance)
      .field("SpawnPositions", &Player::SpawnPositions)
      .field("Spawns", &Player::Spawns);
  t.method("Jump", &Player::Jump)
      .method("BoostJump", &Player::BoostJump)
      .method("LeftRightJump", &Player::LeftRightJump)
      .method("IncSpeed", &Player::IncSpeed)
      .method("OneTimeTrue", &Player::OneTimeTrue)
      .method("FogCollide", &Player::FogCollide)
      .method("ChangeCH", &Player::ChangeCH);
}
}  // namespace game
