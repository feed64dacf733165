/*
 * Drives the shop from the saved selections. start() sets up buttons, camera, figure and bracelets
 * from them; SelectCh and SelectTrail check the number, save it, re-dress the runner and then
 * renew the bracelets on the display figure. lefthand and righthand are shared state: findHands
 * must point them at the current figure before removeBracelets or putBracelets runs.
 */
#include "progress/ShopManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/host/LinkOpener.h"
#include "prefkeys/GameEvents.h"
#include "prefkeys/PrefKeys.h"
#include "progress/SceneParts.h"
#include "runner/CourseVocabulary.h"
#include "runner/Player.h"

namespace game {
namespace {
using handbones::kLeftHandPath;
using handbones::kRightHandPath;
constexpr const char* kPreviewSkin = "PreviewSkin";
constexpr const char* kPreviewTrail = "PreviewTrail";

void log(const std::string& line) { engine::Log::write("shop: " + line); }

void fire(engine::SceneObject* figure, const char* trigger) {
  if (auto* a = animatorOf(figure)) a->setTrigger(trigger);
}

/// Removes the bracelet a hand wears: its first child not already on its way out, so that two
/// selections within one frame never leave two bracelets on a wrist.
void removeFirstChild(engine::SceneObject* hand) {
  if (!hand) return;
  for (engine::SceneObject* c : hand->children())
    if (!c->isRemoving()) {
      hand->world().destroy(*c);
      return;
    }
}

/// A saved index outside its list counts as 0, reported once per list.
int clampSaved(int saved, size_t size, const char* key, bool& reported) {
  // With 4 entries a saved 5 shows index 0, but the saved value itself is not rewritten. An empty
  // list also yields 0, so callers still have to check the index against the list.
  if (saved >= 0 && size_t(saved) < size) return saved;
  if (!reported) {
    log(std::string("saved \"") + key + "\" = " + std::to_string(saved) + " is outside the " + std::to_string(size) +
        " entries; showing index 0");
    reported = true;
  }
  return 0;
}
}  // namespace

// Reads the saved value on each call, so the answer changes as soon as "Selected" is set; SelectCh
// depends on that order.
int ShopManager::selectedIndex() {
  return clampSaved(prefkeys::Selected.get(0), players.size(), "Selected", reportedSelected_);
}

int ShopManager::braceletIndex() {
  return clampSaved(prefkeys::Selectedbrec.get(0), Breclets.size(), "Selectedbrec", reportedBracelet_);
}

// `unlocked` is the highest open number, not a count: with 2, buttons 0, 1 and 2 are enabled and 3
// onward are locked. Buttons beyond `count` are left untouched.
void ShopManager::enableButtons(const std::vector<engine::ObjectRef>& buttons, size_t count, int unlocked,
                                const char* what) {
  if (buttons.size() < count)
    log(std::to_string(buttons.size()) + " " + what + " buttons for " + std::to_string(count) +
        " entries; the missing ones are skipped");
  for (size_t i = 0; i < count && i < buttons.size(); ++i) {
    engine::SceneObject* b = buttons[i].get();
    // Number 0 is always available, whatever a damaged save says.
    if (i > 0 && static_cast<long long>(i) > unlocked) {
      setInteractable(b, false);  // a locked button keeps its look from the scene
    } else {
      setInteractable(b, true);
      tint(b, kUnlockedTint);
    }
  }
}

// Both references are overwritten even when a bone or the whole figure is missing, so a hand of
// the previously selected figure can't linger and receive the next bracelet.
void ShopManager::findHands(engine::SceneObject* figure) {
  engine::SceneObject* left = figure ? figure->findChild(kLeftHandPath) : nullptr;
  engine::SceneObject* right = figure ? figure->findChild(kRightHandPath) : nullptr;
  lefthand = engine::ObjectRef(left);
  righthand = engine::ObjectRef(right);
  if (figure && (!left || !right))
    log("figure '" + figure->name() + "' lacks a hand bone; that wrist gets no bracelet");
}

void ShopManager::removeBracelets() {
  removeFirstChild(lefthand.get());
  removeFirstChild(righthand.get());
}

// Each bracelet is created as a child of its hand, which is where removeFirstChild looks for it
// later. A missing hand is skipped on its own, so the other wrist still gets one.
void ShopManager::putBracelets(int k) {
  const engine::Template* tpl = k >= 0 && size_t(k) < Breclets.size() ? Breclets[size_t(k)].tpl : nullptr;
  if (!tpl) {
    log("no bracelet template " + std::to_string(k) + "; the figure wears none");
    return;
  }
  engine::World& w = object().world();
  if (engine::SceneObject* l = lefthand.get()) w.instantiate(*tpl, l);
  if (engine::SceneObject* r = righthand.get()) w.instantiate(*tpl, r);
}

// ChangeCH is given no number, so callers save the new selection before they come here.
void ShopManager::dressRunner() {
  engine::SceneObject* p = player.get();
  Player* runner = p ? p->get<Player>() : nullptr;
  if (runner)
    runner->ChangeCH();
  else
    log("no runner with a Player component; only the shop figure changes");
}

void ShopManager::start() {
  enableButtons(Buttons, players.size(), prefkeys::UnlockedCH.get(0), "character");
  // The list supplies its own count here, so the log line about missing buttons can only appear
  // for characters.
  enableButtons(TrailsButtons, TrailsButtons.size(), prefkeys::UnlockedTr.get(0), "trail");
  engine::SceneObject* figure = at(players, selectedIndex());
  moveCameraToX(ShopCurrentCamera.get(), figure);
  fire(figure, kPreviewSkin);
  findHands(figure);
  putBracelets(braceletIndex());
}

void ShopManager::ShopPanelOn() { events::showPanel(ShopPanel.get()); }

void ShopManager::ShopPanelOff() { setActive(ShopPanel.get(), false); }

void ShopManager::SelectCh(int num) {
  engine::SceneObject* figure = at(players, num);
  // Checked before anything is saved, so a number without a figure never reaches "Selected".
  if (!figure) {
    log("no character figure " + std::to_string(num) + "; the selection is ignored");
    return;
  }
  // Must come before the set below: selectedIndex() still names the old figure here, and
  // afterwards it would name the new one.
  if (auto* a = animatorOf(at(players, selectedIndex()))) a->reset();
  prefkeys::Selected.set(num);
  fire(figure, kPreviewSkin);
  moveCameraToX(ShopCurrentCamera.get(), figure);
  dressRunner();
  // From here the hands are those of the new figure. It may still wear a pair from an earlier
  // selection, which is removed before the current pair goes on; the figure left behind keeps its
  // own.
  findHands(figure);
  removeBracelets();
  putBracelets(braceletIndex());
}

void ShopManager::SelectTrail(int num) {
  // The bound is the template list, not the button list, because `num` later indexes Breclets.
  if (num < 0 || size_t(num) >= Breclets.size()) {
    log("no bracelet " + std::to_string(num) + "; the selection is ignored");
    return;
  }
  prefkeys::Selectedbrec.set(num);
  dressRunner();
  // Looks the hands up again on the selected figure, so removal and the new pair act on the same
  // wrists.
  findHands(at(players, selectedIndex()));
  removeBracelets();
  putBracelets(num);
}

// One flag drives both tabs in opposite directions, so exactly one is drawn as selected and only
// its list is switched on.
void ShopManager::showTab(bool outfits) {
  auto look = [this](engine::SceneObject* tab, bool selected) {
    if (!tab) return;
    tab->setLocalScale(engine::Vec3(selected ? kSelectedTabScale : 1.f));  // set, never multiplied
    tint(tab, selected ? selectcolor : unselectcolor);
    tint(tab->child(0), selected ? selecticoncolor : unselecticoncolor);
  };
  look(outfitbutton.get(), outfits);
  look(trailbutton.get(), !outfits);
  setActive(OutfitsList.get(), outfits);
  setActive(TrailsList.get(), !outfits);
}

void ShopManager::SelectOutfits() {
  fire(at(players, selectedIndex()), kPreviewSkin);
  showTab(true);
}

void ShopManager::Selecttrails() {
  // Only the preview animation differs from the outfits tab; the selected figure stays the same.
  fire(at(players, selectedIndex()), kPreviewTrail);
  showTab(false);
}

void ShopManager::RateUs(std::string link) {
  engine::openLink(link);
  prefkeys::rate.set(1);
}

void ShopManager::reflect(engine::TypeBuilder<ShopManager>& t) {
  using S = ShopManager;
  // These strings stand apart from the member names: renaming a member leaves its registered name
  // as it was until the string changes too.
  t.field("ShopPanel", &S::ShopPanel)
      .field("ShopCurrentCamera", &S::ShopCurrentCamera)
      .field("player", &S::player)
      .field("players", &S::players)
      .field("Buttons", &S::Buttons)
      .field("TrailsButtons", &S::TrailsButtons)
      .field("Breclets", &S::Breclets)
      .field("lefthand", &S::lefthand)
      .field("righthand", &S::righthand)
      .field("outfitbutton", &S::outfitbutton)
      .field("trailbutton", &S::trailbutton)
      .field("selectcolor", &S::selectcolor)
      .field("unselectcolor", &S::unselectcolor)
      .field("selecticoncolor", &S::selecticoncolor)
      .field("unselecticoncolor", &S::unselecticoncolor)
      .field("OutfitsList", &S::OutfitsList)
      .field("TrailsList", &S::TrailsList)
      .method("ShopPanelOn", &S::ShopPanelOn)
      .method("ShopPanelOff", &S::ShopPanelOff)
      .method("SelectCh", &S::SelectCh)
      .method("SelectTrail", &S::SelectTrail)
      .method("SelectOutfits", &S::SelectOutfits)
      .method("Selecttrails", &S::Selecttrails)
      .method("RateUs", &S::RateUs);
}
}  // namespace game
