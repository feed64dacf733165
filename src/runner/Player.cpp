/*
 * Binds the player's runner to the shared templates of runnercore, with PlayerKind settling the
 * differences at compile time. The engine's physics and trigger events pass through thin overrides
 * into those templates, which change the Player's flags and call back the PlayerKind hooks and
 * moves such as Jump. The late step stands apart: it adds a push while falling, judged by the
 * height kept from the previous frame.
 */
#include "runner/Player.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "runner/CourseVocabulary.h"
#include "runner/EffectRef.h"
#include "runner/RaceFinish.h"
#include "runner/RunnerCore.h"

namespace game {
namespace {
// Where the player's runner differs from the shared skeleton: the whole slide group, speed-ups
// of 0.1, effects and log lines, the forward push in the air, the armed ledge assist, the
// climb-top nudge and the side kill zones.
struct PlayerKind {
  static constexpr float kSpeedUp = 0.1f;
  static constexpr bool kLogs = true;
  static constexpr bool kFogTestOnGround = false;
  static constexpr bool kPushInAir = true;
  static constexpr bool kLedgeNeedsArmed = true;
  static constexpr bool kClimbTopNudge = true;
  static constexpr bool kSideKill = true;
  static bool isSlide(const std::string& name) {
    for (const char* s : course::kPlayerSlideGroup)
      if (name == s) return true;
    return false;
  }
  // Called even when Jump refused because the runner was unarmed, so the mute on the landing
  // effect ends either way.
  static void wallJumpTried(Player& r) { r.wasclimb = false; }
  // Repeats at every physics step with the wall in climb reach. The flag outlasts the climb and
  // mutes the landing effect until a wall jump or edge jump clears it.
  static void climbing(Player& r) {
    r.wasclimb = true;
    fx::stop(r.Run);
  }
  static void speedUpEffect(Player& r) { fx::playIfIdle(r.Speedup); }
  static void landed(Player& r) {
    if (!fx::isPlaying(r.land) && !r.wasclimb) fx::play(r.land);
  }
  static void grounded(Player& r) { fx::playIfIdle(r.Run); }
  // While the jump effect still plays, the whole block is skipped, so Run is not stopped either.
  // Once stopped, Run comes back through grounded.
  static void edgeJump(Player& r) {
    r.wasclimb = false;
    if (!fx::isPlaying(r.jump)) {
      fx::play(r.jump);
      fx::play(r.speedlines);
      fx::stop(r.Run);
    }
  }
  static void jumpedOff(Player& r, bool right) { fx::playIfIdle(right ? r.jumpright : r.jumpleft); }
  static void finished(Player&) {
    if (RaceFinish* race = engine::world().findFirst<RaceFinish>()) race->CompleteStage();
  }
};
}  // namespace

void Player::onCreate() {
  runnercore::create(*this);
  // Starts as if after a climb: a landing plays no effect until a wall jump or edge jump clears
  // this.
  wasclimb = true;
  Spawns.clear();
}

void Player::start() {
  ChangeCH();
  // Seeds the fall test in lateUpdate; with the default 0, a runner starting below zero would
  // count as descending at once.
  height = object().position().y;
  // Still the model being replaced; the model check picks up the new one once it is gone.
  runnercore::findModelAndBody(*this, "Player");
}

bool Player::NameContain(const std::string& start, const engine::SceneObject& transform) const {
  return game::NameContain(start, transform);
}

bool Player::NameContains(const std::string&, const engine::SceneObject& transform) const {
  return game::NameContains(ClimbObjects, transform);
}

void Player::fixedUpdate() { runnercore::physicsStep<PlayerKind>(*this); }

void Player::onContactEnded(engine::SceneObject& other) { runnercore::contactEnded(*this, other); }

void Player::onTriggerEntered(engine::SceneObject& trigger) { runnercore::triggerEntered<PlayerKind>(*this, trigger); }

void Player::lateUpdate() {
  const float y = object().position().y;
  // True only when lower than in the last frame, in the air and on neither wall: 5.0 to 4.9
  // qualifies, an equal height does not. Frame time scales both impulses, so a 0.02 s frame adds
  // 0.5 down and 0.4 forward.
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
  // Jump and IncSpeed pass "OneTimeTrue" to invoke as text, so a rename has to change those
  // strings too.
  t.method("Jump", &Player::Jump)
      .method("BoostJump", &Player::BoostJump)
      .method("LeftRightJump", &Player::LeftRightJump)
      .method("IncSpeed", &Player::IncSpeed)
      .method("OneTimeTrue", &Player::OneTimeTrue)
      .method("FogCollide", &Player::FogCollide)
      .method("ChangeCH", &Player::ChangeCH);
}
}  // namespace game
