#pragma once
// The shop: choose which unlocked character the runner wears and which unlocked trail (the
// bracelet pair on both wrists) it carries. The characters stand as a row of display figures;
// the shop camera moves along the row to the selected one, which previews and wears the selected
// bracelets. Every selection is saved at once and re-dresses the runner (`Player::ChangeCH`).
// The shop never unlocks anything: the loot panel does.
//
// Scene contract:
//   players[k], Buttons[k]          display figure and button of character k (same order as the
//                                   runner's character templates); a figure has an animation
//                                   controller with the triggers "PreviewSkin" and "PreviewTrail"
//                                   and the two hand bones of the runner's models
//   TrailsButtons[k], Breclets[k]   button and bracelet template of trail k
//   outfitbutton, trailbutton       tab buttons: an image on the object, child 0 the icon image
//   OutfitsList, TrailsList         the character and the trail button lists; each tab shows its
//                                   own list and hides the other
//   ShopPanel                       shown by ShopPanelOn, hidden by ShopPanelOff
//
// A saved selection outside its list shows and dresses index 0 (one log line per list).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace game {

class ShopManager : public engine::Component {
 public:
  engine::ObjectRef ShopPanel;
  engine::ObjectRef ShopCurrentCamera;
  /// The runner; carries the `Player` component.
  engine::ObjectRef player;
  /// Display figures, by character number.
  std::vector<engine::ObjectRef> players;
  /// Character buttons, by character number (at least as many as figures).
  std::vector<engine::ObjectRef> Buttons;
  /// Trail buttons, by trail number.
  std::vector<engine::ObjectRef> TrailsButtons;
  /// Bracelet templates, by trail number.
  std::vector<engine::TemplateRef> Breclets;
  /// Hand bones of the selected display figure (set by the code).
  engine::ObjectRef lefthand;
  engine::ObjectRef righthand;
  engine::ObjectRef outfitbutton;
  engine::ObjectRef trailbutton;
  /// Tints of the active and the inactive tab's button and icon (RGBA, channels 0..1).
  engine::Color selectcolor{1, 1, 1, 1};
  engine::Color unselectcolor{1, 1, 1, 1};
  engine::Color selecticoncolor{1, 1, 1, 1};
  engine::Color unselecticoncolor{1, 1, 1, 1};
  /// The list of character buttons, shown by the characters tab.
  engine::ObjectRef OutfitsList;
  /// The list of trail buttons, shown by the trails tab.
  engine::ObjectRef TrailsList;

  /// Tint of an unlocked button: red 0, green 61, blue 0, alpha 255 as the scene data gives it.
  /// Channels run 0..1, so the renderer clamps it to full green, fully opaque; the value is kept
  /// as it stands so that dumps show what the scene asked for.
  static constexpr engine::Color kUnlockedTint{0, 61, 0, 255};
  /// Scale of the active tab's button (the inactive one is 1).
  static constexpr float kSelectedTabScale = 1.1f;

  void ShopPanelOn();
  void ShopPanelOff();
  /// Selects character `num`: saved as "Selected", previewed, worn by the runner.
  void SelectCh(int num);
  /// Selects trail (bracelet pair) `num`: saved as "Selectedbrec", worn by figure and runner.
  void SelectTrail(int num);
  /// The characters tab.
  void SelectOutfits();
  /// The trails tab.
  void Selecttrails();
  /// Opens the store link and remembers that the player did ("rate" = 1).
  void RateUs(std::string link);

  void start() override;
  static void reflect(engine::TypeBuilder<ShopManager>& t);

 private:
  int selectedIndex();
  int braceletIndex();
  void findHands(engine::SceneObject* figure);
  void removeBracelets();
  void putBracelets(int k);
  void dressRunner();
  void enableButtons(const std::vector<engine::ObjectRef>& buttons, size_t count, int unlocked, const char* what);
  void showTab(bool outfits);
  bool reportedSelected_ = false;
  bool reportedBracelet_ = false;
};
}  // namespace game
