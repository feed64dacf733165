/*
 * Applies a runner's pushes, ledge and climb moves, wall runs and cool-down within a physics step.
 * Nothing is stored here: flags and timers belong to the caller and are changed through
 * references, so the flags left by one wallRunSide call decide what the next one does. Functions
 * that return an outcome leave the follow-up move to the caller.
 */
#include "runner/RunnerMotion.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "runner/CourseVocabulary.h"
#include "runner/RunnerModel.h"

namespace game {

float physicsStepDuration() { return engine::world().clock().fixedDeltaTime(); }

void forwardPush(engine::Rigidbody& body, const engine::SceneObject& runner, float strength, float dt) {
  body.addForce(runner.forward() * strength * dt);
}

void ledgeAssist(engine::Rigidbody& body, engine::SceneObject& runner, float dt) {
  // The nudge runs along world z and is not scaled by dt, so it adds up per call, while the forces
  // below follow the runner's own axes.
  runner.setPosition(runner.position() + engine::Vec3(0, 0, 0.02f));
  body.addForce(runner.up() * 200.0f * dt);
  body.addForce(runner.forward() * 400.0f * dt);
  engine::Log::write("IFElse");
}

void climbExit(engine::Rigidbody& body, const engine::SceneObject& runner, const ModelAnimator& anim, float dt) {
  body.addImpulse(runner.forward() * 50.0f * dt);
  body.addImpulse(runner.up() * 50.0f * dt);
  anim.setBool(anim::Climb, false);
  anim.setBool(anim::OnAir, false);
}

ClimbTop climbTop(const Sensed& hit, const engine::Vec3& origin) {
  if (!hit) return ClimbTop::Free;
  return engine::distance(origin, hit.point) > reach::kClimbTop ? ClimbTop::FreeBeyondHit : ClimbTop::Blocked;
}

SideOutcome wallRunSide(const Sensed& hit, const engine::Vec3& position, WallRunFlags f, const char* wallRunParam,
                        const ModelAnimator& anim, engine::Rigidbody& body, const engine::SceneObject& runner,
                        float speed, float dt) {
  if (!hit) {
    if (!f.own) return SideOutcome::Nothing;
    f.own = false;
    f.Onetime2 = true;
    f.LeftRight = false;
    return SideOutcome::WallGone;
  }
  if (f.other) return SideOutcome::Nothing;
  const float d = engine::distance(position, hit.point);
  const bool building = NameContain(course::Building, *hit.object);
  if (building && d < reach::kWallRun) {
    // Onetime2 is the start latch: cleared here and set again when the run ends, so the setup
    // happens once while the forces below act on each step within reach.
    if (f.Onetime2) {
      f.Onetime = true;
      f.JumpCheck = true;
      f.own = true;
      f.LeftRight = true;
      f.Onetime2 = false;
      anim.setBool(anim::OnAir, true);
      anim.setBool(wallRunParam, true);
    }
    body.addForce(-runner.up() * 20.0f * dt);
    body.addForce(runner.forward() * speed * dt);
    return SideOutcome::WallRun;
  }
  // At exactly 1 neither branch applies: the run is neither driven nor ended.
  if (building && d > reach::kWallRun && f.LeftRight) {
    f.own = false;
    f.Onetime = true;
    f.Onetime2 = true;
    f.LeftRight = false;
    return SideOutcome::JumpOff;
  }
  return SideOutcome::Nothing;
}

void coolDownStep(bool& timeCheck, float& timecheckCount, bool& Onetime, float dt) {
  if (!timeCheck) return;
  timecheckCount += dt;
  // With dt 0.3 the sum goes from 0.9 to 1.2 and ends on the fourth step; the excess is dropped.
  if (timecheckCount >= 1) {
    timeCheck = false;
    Onetime = true;
    timecheckCount = 0;
  }
}

float raisedSpeedLevel(float moveSpeed, float amount, float lo, float hi) {
  return engine::clampf(moveSpeed + amount, lo, hi);
}
}  // namespace game
