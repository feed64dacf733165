// The stage end: final place, end panel, interstitial request, clock stop, camera move, and
// the win panel (stage + 1, keys, chest) or the lose panel (course marked for repeat).
#include <climits>
#include <exception>

#include "host/CallAndroidUtil.h"
#include "platform/anim/Animator.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Visuals.h"
#include "platform/ui/Widgets.h"
#include "prefkeys/GameEvents.h"
#include "prefkeys/PrefKeys.h"
#include "race/GameManager.h"
#include "runner/Player.h"
#include "scene/CameraFollow.h"

namespace game {
namespace {
// A hand-edited save at the top of the int range stays there instead of wrapping below 0.
int nextStage(int stage) { return stage < INT_MAX ? stage + 1 : stage; }
constexpr int kKeyIcons = 3;
// Place 10 has two digits: the word after it and the place label shift right to make room.
constexpr float kTwoDigitShift = 40.f;
// Where the camera rig settles beside the runner at the finish (x right, y down).
constexpr float kRigRight = 1.7f;
constexpr float kRigDown = 4.f;

void show(const engine::ObjectRef& o, bool a) {
  if (engine::SceneObject* p = o.get()) p->setActive(a);
}
void setText(const engine::CompRef<engine::Text>& t, const std::string& s) {
  if (engine::Text* x = t.get()) x->text = s;
}
void unlock(engine::SceneObject* o) {
  if (engine::Animator* a = o ? o->get<engine::Animator>() : nullptr) a->setBool("unlock", true);
}
void showChild(engine::SceneObject* o, size_t i) {
  if (engine::SceneObject* c = o ? o->child(i) : nullptr) c->setActive(true);
}

/// UI widgets sit by their screen rectangle when they have one, else by their transform.
void shiftRight(const engine::CompRef<engine::Text>& t, float dx) {
  engine::Text* x = t.get();
  if (!x) return;
  engine::SceneObject& o = x->object();
  if (engine::UIRect* r = o.get<engine::UIRect>()) {
    r->pos.x += dx;
    r->portraitPos.x += dx;  // the portrait layout's place moves alike
  } else {
    o.setPosition(o.position() + engine::Vec3(dx, 0, 0));
  }
}

/// The main camera: the object tagged "MainCamera", else the full-window camera drawn last
/// (highest depth), as the renderer picks it.
engine::SceneObject* mainCamera() {
  auto& w = engine::world();
  for (engine::SceneObject* o : w.findAllWithTag("MainCamera"))
    if (o->get<engine::Camera>()) return o;
  engine::Camera* best = nullptr;
  for (engine::Camera* c : w.findAll<engine::Camera>())
    if (c->isLive() && c->viewport.z == 0 && (!best || c->depth >= best->depth)) best = c;
  return best ? &best->object() : nullptr;
}
}  // namespace

void GameManager::CompleteStage() {
  // Two finish triggers entered in one step must not advance the stage or the keys twice.
  if (stageEnded_) {
    engine::Log::write("GameManager: the stage has already ended; CompleteStage ignored");
    return;
  }
  stageEnded_ = true;

  SetCurrentPostion();
  const int stage = prefkeys::LevelNo.get(0);
  setText(CompletepanelStageText, "比赛 " + std::to_string(prefkeys::LevelNo.get(0)) + "/100");
  show(GamePanel, false);
  events::showPanel(EndPanel.get());
  // A device without the host activity (or a host that fails) must not stop the stage end.
  try {
    CallAndroidUtil::GetInstance().CallAndroid("chaping", {});
  } catch (const std::exception& e) {
    engine::Log::write(std::string("GameManager: interstitial request failed: ") + e.what());
  }
  engine::Log::write("cg");
  cancelInvoke("SetCurrentPostion");
  engine::world().clock().setTimeScale(0);
  moveCameraRig();
  setText(FinatPositionText, std::to_string(Playerindex));

  if (Playerindex == 1) {
    prefkeys::LevelNo.set(nextStage(prefkeys::LevelNo.get(0)));
    LostLevel = false;
    if (engine::ParticleEffect* fx = completeparticle.get()) fx->play();
    setText(FinatPositionText, " " + std::to_string(Playerindex));
    events::showPanel(WinPanel.get());
    setText(FinalThText, "名");
    events::publish(engine::world(), engine::GameEvent(events::RewardGranted).with("kind", "key").with("amount", 1));
    switch (prefkeys::Keys.get(0)) {
      case 0:
        prefkeys::Keys.set(1);
        showKeys(1, 0);
        break;
      case 1:
        prefkeys::Keys.set(2);
        showKeys(2, 1);
        break;
      case 2:
        // The third key opens the chest.
        prefkeys::Keys.set(0);
        showKeys(3, 2);
        show(WinInstantLootButton, false);
        show(WinLootButton, true);
        unlock(WinChestBox.get());
        showChild(WinChestBox.get(), 0);
        show(WinContinueButton, false);
        break;
      default:
        break;
    }
  } else {
    LostLevel = true;
    setText(FinalThText, "号");
    if (Playerindex == 10) {
      shiftRight(FinalThText, kTwoDigitShift);
      shiftRight(FinalPlaceText, kTwoDigitShift);
    }
    events::showPanel(LosePanel.get());
  }
  events::publish(engine::world(), engine::GameEvent(events::StageEnded)
                                       .with("won", Playerindex == 1)
                                       .with("place", Playerindex)
                                       .with("stage", stage));
}

void GameManager::showKeys(int held, int unlocking) {
  if (Keys.size() < size_t(kKeyIcons))
    engine::Log::write("GameManager: the win panel has " + std::to_string(Keys.size()) +
                       " key icons, 3 expected; the missing ones are skipped");
  for (int i = 0; i < held && size_t(i) < Keys.size(); ++i) {
    engine::SceneObject* icon = Keys[size_t(i)].get();
    showChild(icon, 1);
    showChild(icon, 2);
  }
  if (size_t(unlocking) < Keys.size()) unlock(Keys[size_t(unlocking)].get());
}

void GameManager::moveCameraRig() {
  engine::SceneObject* cam = mainCamera();
  engine::SceneObject* rig = cam ? cam->parent() : nullptr;
  if (!rig) {
    engine::Log::write("GameManager: no camera rig (the main camera's parent); camera left as it is");
    return;
  }
  if (auto* follow = rig->get<CameraFollow>()) follow->setEnabled(false);
  if (Player* p = player.get()) {
    const engine::Vec3 at = p->object().position();
    rig->setPosition(engine::Vec3(at.x + kRigRight, at.y - kRigDown, rig->position().z));
  }
  if (auto* anim = rig->get<engine::Animator>()) anim->setEnabled(true);
}

void GameManager::Restart() { engine::world().loadScene(0); }

void GameManager::Skip() {}

void GameManager::SkipMethod(bool completed, const std::string& advertiser) {
  engine::Log::write("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  if (completed) {
    prefkeys::LevelNo.set(nextStage(prefkeys::LevelNo.get(0)));
    events::publish(engine::world(), engine::GameEvent(events::RewardGranted).with("kind", "stage").with("amount", 1));
    LostLevel = false;
    engine::world().loadScene(0);
  } else {
    events::showPanel(LosePanel.get());
  }
}
}  // namespace game
