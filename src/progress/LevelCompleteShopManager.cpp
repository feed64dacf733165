/*
 * Runs the loot panel from setup to payout. On start it labels the chests with random amounts,
 * draws the two reward chests and picks which reward, if any, is on offer; the first frame with
 * the panel active sets up the preview. A tap on a chest saves its prize at once, spends a key and
 * schedules the visible reveal for half a second later. When the keys run out, a rewarded showing
 * can refill them. The saved counts are shared by these steps, so what "next" means depends on
 * whether it is read before or after a claim.
 */
#include "progress/LevelCompleteShopManager.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/host/AdBridge.h"
#include "prefkeys/GameEvents.h"
#include "prefkeys/PrefKeys.h"
#include "progress/SaveCheck.h"
#include "progress/SceneParts.h"

namespace game {
namespace {
constexpr size_t kChestFigure = 0;
constexpr size_t kCoinGroup = 1;
constexpr size_t kCharacterMarker = 2;
constexpr size_t kTrailIcon = 3;
// Limits the draw of the reward chests only; start labels every entry of Buttons.
constexpr int kChestsDrawn = 9;
constexpr int kKeysPerRound = 3;
constexpr const char* kUnlock = "unlock";
constexpr const char* kPreviewTrail = "PreviewTrail";

void log(const std::string& line) { engine::Log::write("loot panel: " + line); }

void setUnlock(engine::SceneObject* part) {
  if (auto* a = animatorOf(part)) a->setBool(kUnlock, true);
}
}  // namespace

// With lastChest 8, a tie on 4 gives 5 and a tie on 8 gives 7. With fewer than two chests there is
// nowhere to move, so the tie stands.
int LevelCompleteShopManager::separateTrailChest(int characterNum, int trailNum, int lastChest) {
  if (characterNum != trailNum || lastChest < 1) return trailNum;
  return trailNum <= lastChest - 1 ? trailNum + 1 : trailNum - 1;
}

// Nine or more buttons give 8, five give 4, and an empty list gives -1.
int LevelCompleteShopManager::lastChest() const {
  return std::min<int>(int(Buttons.size()), kChestsDrawn) - 1;
}

engine::SceneObject* LevelCompleteShopManager::chest(int num) const { return at(Buttons, num); }

engine::SceneObject* LevelCompleteShopManager::chestPart(int num, size_t part) const {
  engine::SceneObject* c = chest(num);
  return c ? c->child(part) : nullptr;
}

engine::Text* LevelCompleteShopManager::coinLabel(int num) const {
  engine::SceneObject* group = chestPart(num, kCoinGroup);
  engine::SceneObject* label = group ? group->child(0) : nullptr;
  return label ? label->get<engine::Text>() : nullptr;
}

bool LevelCompleteShopManager::trailIcon(int k, std::string& sprite) const {
  if (k < 0 || size_t(k) >= trais.size() || !trais[size_t(k)].alive()) {
    log("no trail icon " + std::to_string(k) + " (" + std::to_string(trais.size()) + " icons)");
    // On failure `sprite` is left as it was, so callers use it only when this returns true.
    return false;
  }
  sprite = trais[size_t(k)]->sprite;
  return true;
}

void LevelCompleteShopManager::showCoins() {
  if (auto* t = Coinstext.get()) t->text = std::to_string(prefkeys::Coins.get(0));
}

void LevelCompleteShopManager::start() {
  if (Buttons.size() < size_t(kChestsDrawn))
    log(std::to_string(Buttons.size()) + " chest buttons, expected " + std::to_string(kChestsDrawn));
  if (keys.size() < size_t(kKeysPerRound))
    log(std::to_string(keys.size()) + " key icons, expected " + std::to_string(kKeysPerRound));

  showCoins();

  const int unlockedCH = prefkeys::UnlockedCH.get(0);
  if (engine::SceneObject* figure = at(players, unlockedCH))
    moveCameraToX(Camera.get(), figure);
  else
    log("no character figure " + std::to_string(unlockedCH) + "; the camera stays");

  // The label is the only place an amount is kept: SelectButton later reads the payout back from
  // its text. The reward chests get amounts too, since they pay coins when their kind is not on
  // offer.
  if (coinsNumbers.empty()) log("no coin amounts; every chest is labelled 0");
  for (size_t i = 0; i < Buttons.size(); ++i) {
    const int amount = coinsNumbers.empty()
                           ? 0
                           : coinsNumbers[size_t(engine::Random::range(0, int(coinsNumbers.size()) - 1))];
    if (engine::Text* label = coinLabel(int(i)))
      label->text = std::to_string(amount);
    else
      log("chest " + std::to_string(i) + " has no amount label");
  }

  characterNum = engine::Random::range(0, lastChest());
  trailNum = engine::Random::range(0, lastChest());
  // Needs both draws first, and lets the character chest keep its place.
  trailNum = separateTrailChest(characterNum, trailNum, lastChest());

  chooseBestReward();
}

void LevelCompleteShopManager::chooseBestReward() {
  // BestR counts claimed best rewards: 0 offers a character, 1 a trail, 2 a character again. A
  // visit that claims nothing leaves the count, so the same kind is offered next time.
  const bool wantTrail = std::fmod(prefkeys::BestR.get(0.f), 2.f) != 0.f;
  // A kind is on offer only while its next number is still in its list.
  // (In 64 bits: a tampered count of 2147483647 must not wrap to "plenty left".)
  const bool characterLeft = prefkeys::UnlockedCH.get(0) + 1LL < static_cast<long long>(players.size());
  // With 5 icons and UnlockedTr at 4, the next number would be 5, which is past the list, so no
  // trail is left.
  const bool trailLeft = prefkeys::UnlockedTr.get(0) + 1LL < static_cast<long long>(trais.size());
  // Both flags are cleared first and at most one is set below: the kind whose turn it is, else the
  // other kind, else neither.
  skin = false;
  trail = false;
  if (wantTrail ? trailLeft : characterLeft) {
    (wantTrail ? trail : skin) = true;
  } else if (wantTrail ? characterLeft : trailLeft) {
    (wantTrail ? skin : trail) = true;
    log(std::string("every ") + (wantTrail ? "trail" : "character") + " is unlocked; offering a " +
        (wantTrail ? "character" : "trail"));
  } else {
    log("every character and trail is unlocked; all chests pay coins");
  }
}

void LevelCompleteShopManager::update() {
  engine::SceneObject* panel = subShopPanel.get();
  if (!panel || !panel->activeSelf()) return;
  // Stands before the `on` check so that it applies on every frame the panel is active, not only
  // on the one that sets up the preview.
  object().world().clock().setTimeScale(1);
  if (!on) return;
  // The preview shows the next trail to win, hence UnlockedTr + 1. With neither flag set, both
  // previews end up hidden.
  if (trail) {
    setActive(BestTrail.get(), true);
    setActive(BestSkin.get(), false);
    std::string sprite;
    if (trailIcon(prefkeys::UnlockedTr.get(0) + 1, sprite))
      if (auto* img = imageOf(BestTrail.get())) img->sprite = sprite;
  } else {
    setActive(BestTrail.get(), false);
    setActive(BestSkin.get(), skin);
  }
  // Makes the setup run once; later frames stop at the check above, so a claim does not change the
  // preview.
  on = false;
  if (auto* a = animatorOf(at(players, prefkeys::UnlockedCH.get(0)))) a->setTrigger(kPreviewTrail);
}

void LevelCompleteShopManager::SelectButton(int num) {
  // A tap without keys does nothing, which also keeps KeysLeft from going below zero.
  if (KeysLeft < 1) return;
  engine::SceneObject* c = chest(num);
  if (!c) {
    log("no chest button " + std::to_string(num) + "; the tap is ignored");
    return;
  }
  // The button stays tappable until the reveal; a second tap on the same chest in that time
  // would pay (or unlock) twice.
  if (opened_.size() < Buttons.size()) opened_.resize(Buttons.size(), false);
  // chest(num) found a button, so num is within Buttons, and opened_ has just been grown to at
  // least that size.
  if (opened_[size_t(num)]) {
    log("chest " + std::to_string(num) + " is already open; the tap is ignored");
    return;
  }
  // Set before any payout, so a repeated tap is turned away from here on, although the button
  // stays interactable until its reveal.
  opened_[size_t(num)] = true;
  engine::World& w = object().world();
  // Both events go out for every prize, the chest first. SoundCues answers that one at once and
  // the coin reward 0.3 seconds later.
  auto opened = [&](const char* prize, int amount) {
    events::publish(w, engine::GameEvent(events::ChestOpened).with("index", num).with("prize", prize));
    events::publish(w, engine::GameEvent(events::RewardGranted).with("kind", prize).with("amount", amount));
  };
  // The number alone is not enough; the kind must also be on offer. With characterNum 4, trailNum
  // 5 and only `trail` set, chest 4 falls through and pays coins.
  if (num == characterNum && skin) {
    invoke("OnCH", 0.5f);
    // Stored at the tap, not at the reveal, so the claim does not depend on the delayed OnCH. The
    // new parity takes effect when chooseBestReward next runs; this visit's flags stay as they
    // are.
    prefkeys::BestR.set(prefkeys::BestR.get(0.f) + 1.f);
    prefkeys::UnlockedCH.set(addSaturated(prefkeys::UnlockedCH.get(0), 1));
    setUnlock(c->child(kChestFigure));
    opened("character", 1);
  } else if (num == trailNum && trail) {
    invoke("OnTrail", 0.5f);
    prefkeys::BestR.set(prefkeys::BestR.get(0.f) + 1.f);
    // OnTrail runs later and counts on this increase to find the icon of the trail just won.
    prefkeys::UnlockedTr.set(addSaturated(prefkeys::UnlockedTr.get(0), 1));
    setUnlock(c->child(kChestFigure));
    opened("trail", 1);
  } else {
    // Set before the routine starts, because OnCoin reads it from its first line on.
    numb = num;
    startRoutine(OnCoin());
    setUnlock(c->child(kChestFigure));
    engine::Text* label = coinLabel(num);
    // A missing label or unreadable text pays 0 coins, yet the chest counts as opened and the key
    // is spent.
    const std::optional<int> amount = label ? parseWholeNumber(label->text) : std::nullopt;
    if (!amount) log("chest " + std::to_string(num) + " shows no amount; it pays 0 coins");
    // The saturated sum stops at the largest int, so a huge balance cannot wrap to a negative one.
    prefkeys::Coins.set(addSaturated(prefkeys::Coins.get(0), amount.value_or(0)));
    opened("coins", amount.value_or(0));
  }
  // Reached by all three prizes; ignored taps have returned earlier and cost no key.
  spendKey();
}

void LevelCompleteShopManager::spendKey() {
  // Lowered first because the new count is also the index of the icon to put out: going from 3
  // keys to 2 hides icon 2.
  --KeysLeft;
  if (engine::SceneObject* k = at(keys, KeysLeft))
    k->setActive(false);
  else
    log("no key icon " + std::to_string(KeysLeft));
  // Counts 0 and 1 still offer a refill. Two refills make 3 + 3 + 3 = 9 keys, one for each of the
  // nine chests. After the second, the button stays hidden and the hint stays up.
  if (KeysLeft == 0 && get3xCount <= 1) {
    setActive(Get3xButton.get(), true);
    setActive(chooseText.get(), false);
  }
}

void LevelCompleteShopManager::OnCH() {
  engine::SceneObject* c = chest(characterNum);
  if (!c) return;
  // Runs half a second after the tap; only now does the chest stop being interactable.
  setActive(c->child(kCharacterMarker), true);
  setInteractable(c, false);
}

void LevelCompleteShopManager::OnTrail() {
  engine::SceneObject* c = chest(trailNum);
  if (!c) return;
  engine::SceneObject* icon = c->child(kTrailIcon);
  setActive(icon, true);
  std::string sprite;
  // Read after the claim's increment: the icon of the trail just won.
  if (trailIcon(prefkeys::UnlockedTr.get(0), sprite))
    if (auto* img = imageOf(icon)) img->sprite = sprite;
  // The icon has an animator of its own, apart from the chest figure that was unlocked at the tap.
  setUnlock(icon);
  setInteractable(c, false);
}

void LevelCompleteShopManager::revealCoins() {
  // The saved balance rose at the tap; the label catches up here, together with the chest's coin
  // group.
  showCoins();
  engine::SceneObject* c = chest(numb);
  if (!c) return;
  engine::SceneObject* group = c->child(kCoinGroup);
  setActive(group, true);
  if (auto* a = animatorOf(group)) {
    // Rewinds before playing, so a second call from OnCoin shows the prize from its beginning.
    a->reset();
    a->setEnabled(true);
    a->play();
  }
  setInteractable(c, false);
}

// Reads `numb` at every step: a second coin chest tapped within the wait is the one revealed.
engine::Routine LevelCompleteShopManager::OnCoin() {
  engine::Log::write("0 " + std::to_string(numb) + " " + std::to_string(characterNum));
  co_await engine::WaitSeconds{0.5f};
  revealCoins();
  co_await engine::WaitSeconds{0.7f};
  // A check 1.2 seconds after the start: if the coin group is still fully transparent, the reveal
  // is played once more. Without a canvas group there is no second try.
  engine::SceneObject* group = chestPart(numb, kCoinGroup);
  auto* cg = group ? group->get<engine::CanvasGroup>() : nullptr;
  if (cg && cg->alpha == 0.f) revealCoins();
}

void LevelCompleteShopManager::GetMyLoot() {
  // Clears only the saved stage keys; KeysLeft, the panel's own count, is not touched.
  prefkeys::Keys.set(0);
  object().world().clock().setTimeScale(1);
  events::showPanel(subShopPanel.get());
}

void LevelCompleteShopManager::GetInstanLoot() {
  // The outcome arrives through a callback, by which time this component may be gone. The handle
  // is looked up then, and a dead one makes the callback do nothing.
  engine::CompRef<LevelCompleteShopManager> self(this);
  engine::AdBridge::current().requestRewarded(kRewardType, object().ref(), [self] {
    if (auto* s = self.get()) s->tttjili();
  });
}

void LevelCompleteShopManager::tttjili() { events::showPanel(subShopPanel.get()); }

void LevelCompleteShopManager::Back() { object().world().loadScene(0); }

void LevelCompleteShopManager::GetThreeReward() {
  // Checked at the press, so no showing is requested that could not grant anything; the callback
  // checks again because the counts may have changed meanwhile.
  if (KeysLeft > 0 || get3xCount > 1) {
    log("extra keys are offered only once the keys are spent, at most twice");
    return;
  }
  engine::CompRef<LevelCompleteShopManager> self(this);
  engine::AdBridge::current().requestRewarded(kRewardType, object().ref(), [self] {
    auto* s = self.get();
    if (!s) return;
    // Two presses before the first showing ends must not grant twice.
    if (s->KeysLeft > 0 || s->get3xCount > 1) {
      log("extra keys already granted; this showing grants nothing");
      return;
    }
    s->threeMethod(true, kAdvertiser);
  });
}

void LevelCompleteShopManager::threeMethod(bool completed, const std::string& advertiser) {
  engine::Log::write("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  if (completed) {
    // Sets the count rather than adding to it; GetThreeReward gets here only with no keys left.
    KeysLeft = kKeysPerRound;
    get3xCount += 1;
    for (int i = 0; i < kKeysPerRound; ++i) setActive(at(keys, i), true);
    // The kind is "keys", which SoundCues plays without the 0.9 second delay it gives a single
    // "key".
    events::publish(object().world(), engine::GameEvent(events::RewardGranted).with("kind", "keys").with("amount", kKeysPerRound));
    setActive(chooseText.get(), true);
    setActive(Get3xButton.get(), false);
  } else {
    events::showPanel(subShopPanel.get());
  }
}

void LevelCompleteShopManager::CompleteMethod(bool completed, const std::string& advertiser) {
  engine::Log::write("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
  if (completed)
    GetMyLoot();
  else
    events::showPanel(EndPanel.get());
}

void LevelCompleteShopManager::reflect(engine::TypeBuilder<LevelCompleteShopManager>& t) {
  using L = LevelCompleteShopManager;
  // OnCH and OnTrail are private but listed here because SelectButton schedules them through
  // invoke by these very names; renaming one means changing both places.
  t.field("players", &L::players)
      .field("Buttons", &L::Buttons)
      .field("keys", &L::keys)
      .field("trais", &L::trais)
      .field("Camera", &L::Camera)
      .field("Get3xButton", &L::Get3xButton)
      .field("chooseText", &L::chooseText)
      .field("subShopPanel", &L::subShopPanel)
      .field("BestSkin", &L::BestSkin)
      .field("BestTrail", &L::BestTrail)
      .field("Coinstext", &L::Coinstext)
      .field("RatePanel", &L::RatePanel)
      .field("FinishLine", &L::FinishLine)
      .field("FinishLineBuildings", &L::FinishLineBuildings)
      .field("canvas", &L::canvas)
      .field("GamePanel", &L::GamePanel)
      .field("EndPanel", &L::EndPanel)
      .field("coinsNumbers", &L::coinsNumbers)
      .field("characterNum", &L::characterNum)
      .field("trailNum", &L::trailNum)
      .field("KeysLeft", &L::KeysLeft)
      .field("skin", &L::skin)
      .field("trail", &L::trail)
      .field("on", &L::on)
      .field("numb", &L::numb)
      .field("get3xCount", &L::get3xCount)
      .method("SelectButton", &L::SelectButton)
      .method("GetMyLoot", &L::GetMyLoot)
      .method("GetInstanLoot", &L::GetInstanLoot)
      .method("tttjili", &L::tttjili)
      .method("Back", &L::Back)
      .method("GetThreeReward", &L::GetThreeReward)
      .method("OnCH", &L::OnCH)
      .method("OnTrail", &L::OnTrail);
}
}  // namespace game
