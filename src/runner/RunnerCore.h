#pragma once
// The sensing and move skeleton that the player's runner and the AI runners share: the physics
// step's six rays in their order of checks, the landing, the respawn's choice of spawn point and
// the two physics event handlers. R is the runner component (Player or Enemy), whose fields keep
// their own names; K is its kind, which gives the constants and the branches where the two differ:
//
//   struct Kind {
//     static constexpr float kSpeedUp;          // speed-up at a slide, a vault and a speed gate
//     static constexpr bool kLogs;              // "Else" and the vault's parent name in the log
//     static constexpr bool kFogTestOnGround;   // a fog test on climbable ground too (never fog)
//     static constexpr bool kPushInAir;         // forward push while the look-ahead ray finds ground
//     static constexpr bool kLedgeNeedsArmed;
//     static constexpr bool kClimbTopNudge;     // 0.5 forward when the climb-top ray hits beyond 1
//     static constexpr bool kSideKill;
//     static bool isSlide(const std::string& name);
//     // Hooks for what only one kind does (effects, its own flags), at the named moments:
//     static void wallJumpTried(R&), climbing(R&), speedUpEffect(R&), landed(R&), grounded(R&),
//                 edgeJump(R&), jumpedOff(R&, bool right);
//     static void finished(R&);                 // the runner entered the finish trigger
//   };
#include <string>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "prefkeys/GameEvents.h"
#include "runner/CourseVocabulary.h"
#include "runner/RunnerModel.h"
#include "runner/RunnerMotion.h"
#include "runner/RunnerSensing.h"
#include "runner/SpawnSearch.h"

namespace game {
class Player;
}

namespace game::runnercore {

/// The model and the body, found at setup; a runner without a body logs it and never moves.
template <class R>
void findModelAndBody(R& r, const char* kind) {
  r.player = engine::ObjectRef(findRunnerModel(r.object()));
  r._rigidbody = engine::CompRef<engine::Rigidbody>(r.object().template get<engine::Rigidbody>());
  if (!r._rigidbody.alive())
    engine::Log::write(std::string(kind) + " '" + r.object().path() + "': no Rigidbody; the runner will not move");
}

/// The creation values both kinds share.
template <class R>
void create(R& r) {
  r.multiplier = 1;
  r.MoveSpeed = 1;
  r.Onetime = true;
  r.Onetime2 = true;
  r.ClimbObjects.assign(course::kClimbObjects.begin(), course::kClimbObjects.end());
  r.distance.clear();
  r.Tempdistance.clear();
  r.SpawnPositions.clear();
}

template <class K, class R>
void speedUpTail(R& r) {
  K::speedUpEffect(r);
  r.IncSpeed(K::kSpeedUp);
}

template <class K, class R>
void senseForward(R& r, float dt) {
  const engine::Vec3 P = r.object().position();
  const Sensed F = senseRay(P, kWorldForward, kForwardMatters);  // of raylen::kForward, what can matter
  if (!F) return;
  const float d = engine::distance(P, F.point);
  const ModelAnimator anim(r.player);
  engine::Rigidbody& body = *r._rigidbody;

  switch (wallReach(r.NameContains("", *F.object), d)) {
    case WallReach::JumpRange:
      if (!r.JumpCheckForward && !r.ClimbCheck) {
        r.Jump();  // does nothing while unarmed; the flags change all the same
        K::wallJumpTried(r);
        r.JumpCheckForward = true;
      }
      break;
    case WallReach::Climb:
      K::climbing(r);
      r.ClimbCheck = true;
      body.setVelocity(r.object().up() * 200.0f * dt);
      anim.setBool(anim::Climb, true);
      break;
    case WallReach::None:
      break;
  }

  if (!r.Onetime) return;
  const std::string& name = F.object->name();
  const int layer = F.object->layer();
  if (K::isSlide(name) && layer == course::kLayerSlide && d < reach::kSlide) {
    r.Onetime = false;
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, 0);
    speedUpTail<K>(r);
  } else if (name == course::Vault && layer == course::kLayerVault && d < reach::kVault) {
    r.Onetime = false;
    body.addImpulse(r.object().up() * dt * 10.0f);
    if constexpr (K::kLogs)
      if (engine::SceneObject* parent = F.object->parent()) engine::Log::write(parent->name());
    anim.fire(anim::JumpOver);
    anim.setFloat(anim::JumpOverFloat, float(engine::Random::range(3, 7)));
    speedUpTail<K>(r);
  } else if (name == course::JumpBoost && layer == course::kLayerBoostPad && d < reach::kBoostPad) {
    r.BoostJump();
  }
}

template <class K, class R>
void senseGround(R& r, float dt) {
  const engine::Vec3 P = r.object().position();
  const Sensed G = senseRay(P, kWorldDown, raylen::kDown);
  if (!G) {
    if constexpr (K::kLogs) engine::Log::write("Else");
    r.Jump();
    return;
  }
  const ModelAnimator anim(r.player);
  engine::Rigidbody& body = *r._rigidbody;
  const float d = engine::distance(P, G.point);

  if (r.NameContains("", *G.object) && d < reach::kGrounded) {
    if (r.JumpCheck) {  // landing
      r.Onetime = true;
      r.JumpCheck = false;
      K::landed(r);
      anim.setBool(anim::OnAir, false);
    }
    K::grounded(r);
    forwardPush(body, r.object(), r.Speed * r.multiplier, dt);
    if constexpr (K::kFogTestOnGround)
      if (isFogNear(G, r.object().position())) r.FogCollide();  // climbable, so never fog
    return;
  }

  // Not grounded. Edge jump, tested in this order.
  if (!r.ClimbCheck && r.Onetime && !r.timeCheck && !anim.getBool(anim::OnAir)) {
    r.JumpCheckForward = false;
    K::edgeJump(r);
    r.Jump();
    if (isFogNear(G, r.object().position())) r.FogCollide();
    return;
  }

  const engine::Vec3 A = P + kLookAheadOffset;
  const Sensed L = senseRay(A, kWorldDown, raylen::kDown);
  if (!L) return;
  if ((!K::kLedgeNeedsArmed || r.Onetime) && anim.getBool(anim::OnAir) && engine::distance(A, L.point) < reach::kLedge)
    ledgeAssist(body, r.object(), dt);
  if constexpr (K::kPushInAir) forwardPush(body, r.object(), r.Speed * r.multiplier, dt);
  if (isFogNear(L, r.object().position())) r.FogCollide();
}

template <class K, class R>
void senseClimbTop(R& r, float dt) {
  if (!r.ClimbCheck) return;  // the ray could change nothing
  const engine::Vec3 P = r.object().position();
  const engine::Vec3 B = P + kClimbTopOffset;
  const ClimbTop top = climbTop(senseRay(B, kWorldForward, raylen::kForward), B);
  if (top == ClimbTop::Blocked) return;
  r.ClimbCheck = false;
  r.timeCheck = true;
  if constexpr (K::kClimbTopNudge)
    if (top == ClimbTop::FreeBeyondHit) r.object().setPosition(P + engine::Vec3(0, 0, 0.5f));
  climbExit(*r._rigidbody, r.object(), ModelAnimator(r.player), dt);
}

template <class K, class R>
void senseSide(R& r, bool right, float dt) {
  // Only a runner on this wall or leaving one reads the side ray's hits beyond its reach.
  const bool farMatters = (right ? r.Right : r.Left) || r.LeftRight;
  const Sensed S = senseRay(r.object().position(), right ? kWorldRight : kWorldLeft,
                            farMatters ? raylen::kSide : kSideMatters);
  if constexpr (K::kSideKill) {
    // Side kill zone: a collider whose parent is named for the far side.
    engine::SceneObject* parent = S ? S.object->parent() : nullptr;
    const char* killParent = right ? course::KillParentOnRight : course::KillParentOnLeft;
    if (parent && parent->name() == killParent && engine::distance(r.object().position(), S.point) < reach::kSideKill)
      r.FogCollide();
  }
  const ModelAnimator anim(r.player);
  WallRunFlags flags{r.Onetime, r.JumpCheck, right ? r.Right : r.Left, right ? r.Left : r.Right, r.LeftRight, r.Onetime2};
  // The wall-run tests measure from the position now (after a side kill: the spawn point).
  switch (wallRunSide(S, r.object().position(), flags, right ? anim::WallRunR : anim::WallRunL, anim, *r._rigidbody,
                      r.object(), r.Speed, dt)) {
    case SideOutcome::JumpOff:
      r.LeftRightJump();
      K::jumpedOff(r, right);
      break;
    case SideOutcome::WallGone:
      r.LeftRightJump();
      break;
    case SideOutcome::WallRun:
    case SideOutcome::Nothing:
      break;
  }
}

/// The physics step: model check, the layer setting, then forward, ground, climb-top, right and
/// left rays, and the cool-down.
template <class K, class R>
void physicsStep(R& r) {
  refreshRunnerModel(r.player, r.object());
  engine::Physics::ignoreLayerCollision(course::kLayerRunners, course::kLayerRunners);
  if (!r._rigidbody.alive()) return;  // no body: nothing to sense for or push
  const float dt = physicsStepDuration();
  senseForward<K>(r, dt);
  senseGround<K>(r, dt);
  senseClimbTop<K>(r, dt);
  senseSide<K>(r, true, dt);
  senseSide<K>(r, false, dt);
  coolDownStep(r.timeCheck, r.timecheckCount, r.Onetime, dt);
}

/// The respawn's last part: `SpawnPositions` is filled; move to the nearest, or log `noSpawn`.
template <class R>
void moveToNearestSpawn(R& r, const std::string& noSpawn) {
  const int k = nearestSpawn(r.object().position(), r.SpawnPositions, r.distance, r.Tempdistance);
  if (k < 0) {
    engine::Log::write(noSpawn);
    return;
  }
  engine::SceneObject& spawn = *r.SpawnPositions[size_t(k)];
  r.object().setPosition(spawn.position());
  const engine::Vec3 at = spawn.position();
  events::publish(r.object().world(), engine::GameEvent(events::RunnerRespawned)
                                          .with("runner", r.object().path())
                                          .with("spawn", spawn.path())
                                          .with("x", at.x)
                                          .with("y", at.y)
                                          .with("z", at.z));
}

/// Leaving a "grilling" contact throws the runner forward into a jump, armed or not.
template <class R>
void contactEnded(R& r, engine::SceneObject& other) {
  if (!r.NameContain(course::Grilling, other)) return;
  r.Onetime = true;
  if (r._rigidbody.alive()) r._rigidbody->addImpulse(r.object().forward() * (r.Speed * 0.5f) * physicsStepDuration());
  r.Jump();
}

/// The speed gate while armed, then the finish line whatever the gate did.
template <class K, class R>
void triggerEntered(R& r, engine::SceneObject& trigger) {
  if (r.Onetime && trigger.name() == course::SpeedGate) {
    r.Onetime = false;
    K::speedUpEffect(r);
    if (engine::SceneObject* parent = trigger.parent()) engine::Log::write(parent->name());
    r.IncSpeed(K::kSpeedUp);
  }
  if (trigger.layer() == course::kLayerFinish) {
    events::publish(r.object().world(), engine::GameEvent(events::FinishCrossed)
                                            .with("runner", r.object().path())
                                            .with("player", std::is_same_v<R, Player>));
    K::finished(r);
  }
}
}  // namespace game::runnercore
