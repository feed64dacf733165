#include "racers/Enemy.h"

#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "prefkeys/PrefKeys.h"
#include "runner/CourseVocabulary.h"
#include "runner/RaceFinish.h"
#include "runner/RunnerCore.h"

namespace game {
namespace {
// Where an AI runner differs from the shared skeleton: "Slide" only, speed-ups of 0.05, no
// effects and fewer log lines, no forward push in the air, a ledge assist armed or not, no
// climb-top nudge, no side kill; at the finish it counts itself and removes its component.
struct EnemyKind {
  static constexpr float kSpeedUp = 0.05f;
  static constexpr bool kLogs = false;
  static constexpr bool kFogTestOnGround = true;
  static constexpr bool kPushInAir = false;
  static constexpr bool kLedgeNeedsArmed = false;
  static constexpr bool kClimbTopNudge = false;
  static constexpr bool kSideKill = false;
  static bool isSlide(const std::string& name) { return name == course::Slide; }
  static void wallJumpTried(Enemy&) {}
  static void climbing(Enemy&) {}
  static void speedUpEffect(Enemy&) {}
  static void landed(Enemy&) {}
  static void grounded(Enemy&) {}
  static void edgeJump(Enemy&) {}
  static void jumpedOff(Enemy&, bool) {}
  static void finished(Enemy& r) {
    RaceFinish::PositionsLost += 1;
    // The runner's object, body and model stay and move on under physics alone.
    engine::world().destroy(r);
  }
};
}  // namespace

void Enemy::onCreate() { runnercore::create(*this); }

void Enemy::start() {
  // 4 × stage as an integer (widened so that a hand-edited huge stage cannot overflow).
  Speed += float(int64_t(4) * prefkeys::LevelNo.get(0));
  runnercore::findModelAndBody(*this, "Enemy");
}

bool Enemy::NameContain(const std::string& start, const engine::SceneObject& transform) const {
  return game::NameContain(start, transform);
}

bool Enemy::NameContains(const std::string&, const engine::SceneObject& transform) const {
  return game::NameContains(ClimbObjects, transform);
}

void Enemy::fixedUpdate() { runnercore::physicsStep<EnemyKind>(*this); }

void Enemy::onContactEnded(engine::SceneObject& other) { runnercore::contactEnded(*this, other); }

void Enemy::onTriggerEntered(engine::SceneObject& trigger) { runnercore::triggerEntered<EnemyKind>(*this, trigger); }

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
