/*
 * Draws cues from two sources: game events, handled in onEvent, and a comparison each frame of the
 * player's animator and effect counters with the snapshot taken the frame before. Some event cues
 * go out at once; others wait in pending_, which frame counts down before it looks at the player.
 * The snapshot belongs to one model, so a change of model only records a new baseline.
 */
#include "presentation/SoundCues.h"

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/ui/Widgets.h"
#include "presentation/GameSounds.h"
#include "prefkeys/GameEvents.h"
#include "runner/CourseVocabulary.h"
#include "runner/Player.h"
#include "runner/RunnerModel.h"

namespace game {
namespace {
int plays(const engine::CompRef<engine::ParticleEffect>& fx) { return fx.alive() ? fx->playCount() : 0; }
}  // namespace

SoundCues::SoundCues(engine::World& w) : world_(w) {
  sub_ = w.events().subscribe([this](const engine::GameEvent& e) { onEvent(e); });
}

// The subscribed lambda holds `this`, so it must be gone before the object is; the world has to
// outlive this object.
SoundCues::~SoundCues() { world_.events().unsubscribe(sub_); }

const char* SoundCues::music() const { return racing_ ? sounds::RaceMusic : sounds::MenuMusic; }

void SoundCues::cue(const std::string& sound) {
  world_.events().publish(engine::GameEvent(kSoundPlayed).with("sound", sound));
}

void SoundCues::onEvent(const engine::GameEvent& e) {
  const std::string& n = e.name;
  if (n == events::RaceStarted) {
    racing_ = true;
  } else if (n == events::StageEnded) {
    racing_ = false;
    pending_.push_back({e.intField("won") ? sounds::Win : sounds::Lose, 0.6f});
  } else if (n == events::FinishCrossed) {
    if (e.intField("player")) cue(sounds::Finish);
  } else if (n == events::RunnerRespawned) {
    Player* p = world_.findFirst<Player>();
    // The event names its runner by object path, so other runners' respawns stay silent.
    if (p && e.stringField("runner") == p->object().path()) {
      cue(sounds::Fall);
      pending_.push_back({sounds::Respawn, 0.45f});
    }
  } else if (n == events::ChestOpened) {
    cue(sounds::Chest);
  } else if (n == events::RewardGranted) {
    const std::string kind = e.stringField("kind");
    // A delay of 0 still waits for the next call of frame, which publishes it.
    if (kind == "coins") pending_.push_back({sounds::Coin, 0.3f});
    else if (kind == "key" || kind == "keys") pending_.push_back({sounds::Key, kind == "key" ? 0.9f : 0.f});
  } else if (n == engine::kButtonPressed) {
    cue(sounds::Button);
  }
}

void SoundCues::watchPlayer(Player& p) {
  const ModelAnimator ma(p.player);
  engine::Animator* a = ma.get();
  if (!a) return;
  Watch now;
  now.model = p.player;
  now.jumps = a->triggerCount(anim::Jump);
  now.overs = a->triggerCount(anim::JumpOver);
  now.onAir = a->getBool(anim::OnAir);
  now.climb = a->getBool(anim::Climb);
  now.wallRun = a->getBool(anim::WallRunL) || a->getBool(anim::WallRunR);
  now.bigjumps = plays(p.bigjump);
  now.speedups = plays(p.Speedup);
  // A new model (the shop re-dressed the runner, or a new scene) starts its own counts.
  if (watch_.model.get() == now.model.get()) {
    // A boost replaces both the gate and the jump sound: if bigjumps, speedups and jumps all rise
    // in one frame, only Boost is heard of the three.
    const bool boost = now.bigjumps > watch_.bigjumps;
    if (boost) cue(sounds::Boost);
    else if (now.speedups > watch_.speedups) cue(sounds::Gate);
    if (now.jumps > watch_.jumps && !boost) cue(sounds::Jump);
    if (now.overs > watch_.overs) cue(a->getFloat(anim::JumpOverFloat) == 0 ? sounds::Slide : sounds::Vault);
    if (now.climb && !watch_.climb) cue(sounds::Climb);
    if (now.wallRun && !watch_.wallRun) cue(sounds::WallRun);
    // Leaving the air into a climb is not a landing, so a grab plays Climb alone.
    if (!now.onAir && watch_.onAir && !now.climb) cue(sounds::Land);
  }
  watch_ = now;
}

void SoundCues::frame(float dt) {
  for (size_t i = 0; i < pending_.size();) {
    pending_[i].in -= dt;
    if (pending_[i].in <= 0) {
      // Copied out because erase destroys the entry. The following entry then moves into index i,
      // so i advances only when nothing was erased.
      const std::string s = pending_[i].sound;
      pending_.erase(pending_.begin() + long(i));
      cue(s);
    } else {
      ++i;
    }
  }
  // Without a player the snapshot is cleared, so the next runner found starts from a baseline and
  // plays no stale cues.
  if (Player* p = world_.findFirst<Player>()) watchPlayer(*p);
  else watch_ = Watch{};
}
}  // namespace game
