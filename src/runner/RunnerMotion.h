#pragma once
// Pieces of the physics step that the player's runner and the AI runners share letter for
// letter. Each takes the runner's state explicitly, so the caller shows which constants and
// flags apply; where the two runner kinds differ, the caller decides (runner/RunnerCore.h).
#include "platform/core/Math.h"
#include "runner/RunnerSensing.h"

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {
class ModelAnimator;

/// Duration of a physics step, seconds. Moves and physics handlers run inside physics steps;
/// a move called outside one (a test, a bound control) still uses the fixed step.
float physicsStepDuration();

/// Forward push: a continuous force of own forward × strength × dt.
void forwardPush(engine::Rigidbody& body, const engine::SceneObject& runner, float strength, float dt);

/// Ledge assist: nudge 0.02 forward, continuous forces up × 200 and forward × 400 (× dt),
/// and the log line "IFElse". The caller decides whether it applies.
void ledgeAssist(engine::Rigidbody& body, engine::SceneObject& runner, float dt);

/// Climb exit: impulses forward × 50 and up × 50 (× dt); "Climb" and "On Air" false.
void climbExit(engine::Rigidbody& body, const engine::SceneObject& runner, const ModelAnimator& anim, float dt);

/// The climb-top ray's verdict: it hit nothing, or its hit lies beyond 1 from its origin.
enum class ClimbTop { Blocked, Free, FreeBeyondHit };
ClimbTop climbTop(const Sensed& hit, const engine::Vec3& origin);

/// The flags a wall run reads and writes, for one side. `own` is `Right` for the right ray.
struct WallRunFlags {
  bool& Onetime;
  bool& JumpCheck;
  bool& own;
  bool& other;
  bool& LeftRight;
  bool& Onetime2;
};

/// One side ray's wall-run step (its side kill, where there is one, comes before).
enum class SideOutcome {
  Nothing,
  WallRun,   // within 1 of a "Building" wall: started (once per wall) and driven
  JumpOff,   // the wall fell back beyond 1 during a run: flags cleared, runner armed
  WallGone,  // the ray found nothing while this side's flag was set: flags cleared
};
/// `hit` is the side ray's result, `position` the runner's position now, `wallRunParam`
/// "Wall Run R" or "Wall Run L". The drive adds −up × 20 and forward × speed (× dt). On JumpOff
/// and WallGone the caller makes its own hop away from the wall.
SideOutcome wallRunSide(const Sensed& hit, const engine::Vec3& position, WallRunFlags f, const char* wallRunParam,
                        const ModelAnimator& anim, engine::Rigidbody& body, const engine::SceneObject& runner,
                        float speed, float dt);

/// Cool-down after a climb: while `timeCheck`, sum dt; at 1 s or more end it and arm the runner.
void coolDownStep(bool& timeCheck, float& timecheckCount, bool& Onetime, float dt);

/// The speed level after a speed-up of `amount`, clamped to [lo, hi].
float raisedSpeedLevel(float moveSpeed, float amount, float lo, float hi);
}  // namespace game
