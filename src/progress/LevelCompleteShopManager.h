#pragma once
// The loot panel after a won stage: nine chests, three keys per visit. Eight chests pay coins;
// one holds this visit's best reward, the next locked character or the next locked trail, which
// alternate from one claimed best reward to the next ("BestR" parity).
//
// Chest button layout (children of each entry of `Buttons`):
//   the button itself  UI button, made non-interactable once the chest is open
//   child 0            chest figure, animation controller with bool "unlock"
//   child 1            coin prize group: canvas group + animation controller; its child 0 is the
//                      text label with the amount
//   child 2            character prize marker
//   child 3            trail prize icon: image + animation controller with bool "unlock"
//
// Entry: `GetMyLoot` (spends the saved stage keys) or a rewarded showing whose success runs
// `tttjili` (keeps them). The frame step brings the clock back to normal speed while the panel
// shows. Every list is read through a bounds check: a short list costs its entry a log line,
// never a crash.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/Widgets.h"

namespace game {

class LevelCompleteShopManager : public engine::Component {
 public:
  // --- scene data ---------------------------------------------------------------------
  /// Character figures of this screen, indexed by "UnlockedCH"; its length is the number of
  /// characters (the next character to win is "UnlockedCH" + 1).
  std::vector<engine::ObjectRef> players;
  /// The chest buttons; nine of them (rewards are drawn among the first nine).
  std::vector<engine::ObjectRef> Buttons;
  /// The three key icons, put out in the order 2, 1, 0.
  std::vector<engine::ObjectRef> keys;
  /// Trail icons indexed by trail number; their length is the number of trails. A chest or
  /// preview "gets icon k" by taking the sprite of `trais[k]`.
  std::vector<engine::CompRef<engine::Image>> trais;
  engine::ObjectRef Camera;
  /// The extra-keys button, shown once the keys run out (at most twice per visit).
  engine::ObjectRef Get3xButton;
  /// The choose hint, shown while keys can be spent.
  engine::ObjectRef chooseText;
  /// The loot panel itself.
  engine::ObjectRef subShopPanel;
  /// Best-reward previews: a character, or a trail (an object with an image).
  engine::ObjectRef BestSkin;
  engine::ObjectRef BestTrail;
  engine::CompRef<engine::Text> Coinstext;
  /// Scene references the scene sets; only `CompleteMethod` touches `EndPanel`, the others are unused.
  engine::ObjectRef RatePanel;
  engine::ObjectRef FinishLine;
  engine::ObjectRef FinishLineBuildings;
  engine::ObjectRef canvas;
  engine::ObjectRef GamePanel;
  engine::ObjectRef EndPanel;

  // --- state ----------------------------------------------------------------------------
  /// Coin amounts a chest can hold.
  std::vector<int> coinsNumbers{5, 10, 15, 20, 25};
  /// Chest holding the character reward, and the one holding the trail reward (always differ).
  int characterNum = 0;
  int trailNum = 0;
  int KeysLeft = 3;
  /// This visit's best reward is a character / a trail. Neither is set once every character
  /// and every trail is unlocked: then all chests pay coins.
  bool skin = false;
  bool trail = false;
  /// The best-reward preview still has to be set up.
  bool on = true;
  /// Chest last opened for coins.
  int numb = 0;
  /// Extra key rounds granted this visit.
  int get3xCount = 0;

  // --- bound to controls ------------------------------------------------------------------
  /// The tap on chest `num` (0 to 8).
  void SelectButton(int num);
  /// Enters the loot panel, using up the saved stage keys ("Keys" becomes 0).
  void GetMyLoot();
  /// Enters the loot panel through a rewarded showing of type 1 (success runs `tttjili`).
  void GetInstanLoot();
  /// Success of the instant-loot showing: shows the loot panel; "Keys" stays.
  void tttjili();
  /// Leaves: reloads scene 0.
  void Back();
  /// The extra-keys button: a rewarded showing whose success grants three more keys.
  void GetThreeReward();

  // --- outcome handlers (called from code, not bound) ----------------------------------
  /// Outcome of an extra-keys showing: on completion three new keys, the hint back and the
  /// button hidden; otherwise the loot panel shows.
  void threeMethod(bool completed, const std::string& advertiser);
  /// Outcome handler for a rewarded entry: on completion enters as `GetMyLoot` does, otherwise
  /// shows `EndPanel`. Not used by the instant loot, which goes through `tttjili`.
  void CompleteMethod(bool completed, const std::string& advertiser);

  /// Separates the two reward chests drawn among 0..`lastChest`: on a tie the trail chest
  /// moves one up, or one down from the last chest. Returns the new `trailNum`.
  static int separateTrailChest(int characterNum, int trailNum, int lastChest);

  /// Reward type of every rewarded showing this screen asks for.
  static constexpr int kRewardType = 1;
  /// Advertiser named in the extra-keys outcome line.
  static constexpr const char* kAdvertiser = "AdBridge";

  void start() override;
  void update() override;
  static void reflect(engine::TypeBuilder<LevelCompleteShopManager>& t);

 private:
  void OnCH();
  void OnTrail();
  engine::Routine OnCoin();
  void revealCoins();
  void chooseBestReward();
  void showCoins();
  void spendKey();
  engine::SceneObject* chest(int num) const;
  engine::SceneObject* chestPart(int num, size_t part) const;
  /// The amount label of chest `num` (child 1, then its child 0), or nullptr.
  engine::Text* coinLabel(int num) const;
  /// The sprite of `trais[k]`; false (with a log line) when there is no such icon.
  bool trailIcon(int k, std::string& sprite) const;
  int lastChest() const;
  /// Chests opened this visit, by index.
  std::vector<bool> opened_;
};
}  // namespace game
