// The loot panel on a small scene: nine chests, three keys, character figures and trail icons.
#include <gtest/gtest.h>

#include "ProgressFixture.h"
#include "progress/LevelCompleteShopManager.h"
#include "prefkeys/PrefKeys.h"

using engine::SceneObject;
using game::LevelCompleteShopManager;
namespace pk = game::prefkeys;

namespace {

/// How many of each part the screen gets.
struct Layout {
  int figures = 4;
  int trails = 4;
  // The panel logs a line when it finds other than nine chests or three key icons, so the defaults
  // here make a complete screen and tests shrink them on purpose.
  int chests = 9;
  int keys = 3;
};

// Tests write the saved counters first and call build() afterwards, because the manager picks the
// offered reward, the labels and the camera position in its start-up frame. The raw pointers
// belong to objects of the current world and are only good until the next newWorld() or revisit().
struct LootPanel : progresstest::ProgressWorld {
  LevelCompleteShopManager* loot = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* bestSkin = nullptr;
  SceneObject* bestTrail = nullptr;
  SceneObject* get3x = nullptr;
  SceneObject* chooseText = nullptr;
  SceneObject* endPanel = nullptr;
  engine::Text* coinsText = nullptr;
  std::vector<SceneObject*> chests, keyIcons, figures;

  /// Builds the screen and, with `startNow`, runs its start-up (one frame, loot panel hidden).
  void build(Layout l = {}, bool startNow = true) {
    // A revisit has already destroyed the previous world, so the old pointers must go before new
    // ones are appended; otherwise index 0 would still mean a chest of the earlier visit.
    chests.clear();
    keyIcons.clear();
    figures.clear();
    camera = &obj("Camera");
    // No figure shares these coordinates, so a test can tell which axis the start-up changed and
    // which it left alone.
    camera->setPosition({-3, 4, -10});
    panel = &obj("subShopPanel", nullptr, false);
    bestSkin = &obj("BestSkin", panel);
    bestTrail = &obj("BestTrail", panel);
    // A sprite name that no trail icon has, so a check for "trail1" can only pass if the panel
    // assigned it.
    bestTrail->add<engine::Image>().sprite = "none";
    get3x = &obj("Get3xButton", panel, false);
    get3x->add<engine::Button>();
    chooseText = &obj("chooseText", panel);
    endPanel = &obj("EndPanel", nullptr, false);
    coinsText = &obj("Coinstext", panel).add<engine::Text>();
    for (int i = 0; i < l.chests; ++i) {
      // The order of children matters: 0 is the figure, 1 the coin group with its label as child
      // 0, 2 the character marker, 3 the trail icon. The label helpers and the tests reach these
      // parts by index, so a new part belongs at the end.
      SceneObject& c = obj("Chest" + std::to_string(i), panel);
      c.add<engine::Button>();
      animated("Figure", &c);
      SceneObject& coins = animated("Coins", &c, false);
      coins.add<engine::CanvasGroup>().alpha = 1;
      obj("Label", &coins).add<engine::Text>();
      obj("CharacterMarker", &c, false);
      SceneObject& icon = animated("TrailIcon", &c, false);
      icon.add<engine::Image>();
      chests.push_back(&c);
    }
    for (int i = 0; i < l.keys; ++i) keyIcons.push_back(&obj("Key" + std::to_string(i), panel));
    SceneObject& row = obj("Figures");
    for (int i = 0; i < l.figures; ++i) {
      SceneObject& f = obj("Figure" + std::to_string(i), &row);
      // Figures stand 10 units apart, so the camera's x tells which one was chosen: figure 2 gives
      // 20.
      f.setPosition({10.f * float(i), 0, 0});
      f.add<engine::Animator>().triggers = {"PreviewTrail"};
      figures.push_back(&f);
    }
    SceneObject& icons = obj("TrailIcons");
    std::vector<engine::CompRef<engine::Image>> trais;
    for (int i = 0; i < l.trails; ++i) {
      auto& img = obj("Trail" + std::to_string(i), &icons).add<engine::Image>();
      img.sprite = "trail" + std::to_string(i);
      trais.emplace_back(&img);
    }

    loot = &obj("LevelComplete").add<LevelCompleteShopManager>();
    for (auto* f : figures) loot->players.emplace_back(f);
    for (auto* c : chests) loot->Buttons.emplace_back(c);
    for (auto* k : keyIcons) loot->keys.emplace_back(k);
    loot->trais = trais;
    loot->Camera = camera;
    loot->Get3xButton = get3x;
    loot->chooseText = chooseText;
    loot->subShopPanel = panel;
    loot->BestSkin = bestSkin;
    loot->BestTrail = bestTrail;
    loot->Coinstext = engine::CompRef<engine::Text>(coinsText);
    loot->EndPanel = endPanel;
    // A frame of zero seconds runs the start-up without moving any delayed call forward. With
    // startNow false the test can still change the manager's fields before that happens.
    if (startNow) w->frame(0);
  }

  /// A new visit: a fresh scene on the same saved progress.
  void revisit(Layout l = {}) {
    // Only the world is replaced. The preference store, the log and the random sequence carry on,
    // which is how one visit's claim affects the next.
    newWorld();
    build(l);
  }

  /// A chest index that holds no best reward this visit.
  int coinChest() const {
    // A reward chest counts as a coin chest when its kind is not on offer: with skin true and
    // trail false, only characterNum is skipped and trailNum may be returned. The result is -1
    // when no chest qualifies, so callers index with it only on scenes that have a coin chest.
    for (int i = 0; i < int(chests.size()); ++i)
      if (!(i == loot->characterNum && loot->skin) && !(i == loot->trailNum && loot->trail)) return i;
    return -1;
  }
  std::string label(int i) const { return chests[size_t(i)]->child(1)->child(0)->get<engine::Text>()->text; }
  void setLabel(int i, const std::string& t) { chests[size_t(i)]->child(1)->child(0)->get<engine::Text>()->text = t; }
  // Reads the button, which is switched off by the delayed call about half a second after the tap.
  // Right after SelectButton this is therefore still false, although the tap has already paid.
  bool open(int i) const { return !progresstest::button(chests[size_t(i)])->interactable; }
  std::vector<bool> keysShown() const {
    std::vector<bool> out;
    for (auto* k : keyIcons) out.push_back(k->activeSelf());
    return out;
  }
};

TEST_F(LootPanel, StartUpShowsBalanceLabelsEveryChestAndMovesTheCamera) {
  // Set before build(), because the start-up reads both: 40 becomes the balance text, and 2
  // selects the figure at x = 10 * 2 = 20.
  pk::Coins.set(40);
  pk::UnlockedCH.set(2);
  build();
  EXPECT_EQ(coinsText->text, "40");
  EXPECT_EQ(camera->position(), engine::Vec3(20, 4, -10));  // figure 2's x, own y and z
  for (int i = 0; i < 9; ++i) {
    const std::string l = label(i);
    EXPECT_TRUE(l == "5" || l == "10" || l == "15" || l == "20" || l == "25") << "chest " << i << ": " << l;
  }
  EXPECT_NE(loot->characterNum, loot->trailNum);
}

TEST_F(LootPanel, FirstVisitOffersACharacterAndTheNextATrailWithIcon1) {
  // On an empty store "BestR" reads 0, an even count, which offers a character. The claim below
  // raises it to 1, and the odd count offers a trail on the next visit.
  build();
  EXPECT_TRUE(loot->skin);
  EXPECT_FALSE(loot->trail);
  w->clock().setTimeScale(0);  // the stage end stopped the clock
  loot->GetMyLoot();
  // The best-reward picture and the preview trigger are checked after a frame, since the panel's
  // frame step has to run first.
  w->frame(0.05f);
  EXPECT_TRUE(bestSkin->activeSelf());
  EXPECT_FALSE(bestTrail->activeSelf());
  EXPECT_EQ(progresstest::anim(figures[0])->triggerCount("PreviewTrail"), 1);

  const int c = loot->characterNum;
  loot->SelectButton(c);
  EXPECT_EQ(pk::UnlockedCH.get(0), 1);
  EXPECT_EQ(pk::BestR.get(0.f), 1.f);
  EXPECT_TRUE(progresstest::anim(chests[size_t(c)]->child(0))->getBool("unlock"));
  EXPECT_FALSE(chests[size_t(c)]->child(2)->activeSelf());
  EXPECT_FALSE(open(c));  // the chest stays tappable until the delayed call
  // Ten frames of 0.05 s, just enough to reach the half-second call that shows the marker and
  // disables the button.
  advance(0.5f);
  EXPECT_TRUE(chests[size_t(c)]->child(2)->activeSelf());
  EXPECT_TRUE(open(c));

  revisit();
  EXPECT_TRUE(loot->trail);
  EXPECT_FALSE(loot->skin);
  loot->tttjili();
  w->frame(0.05f);
  EXPECT_TRUE(bestTrail->activeSelf());
  EXPECT_FALSE(bestSkin->activeSelf());
  // "UnlockedTr" is still 0, and the offer is the one after it: 0 + 1 gives the sprite "trail1".
  EXPECT_EQ(progresstest::image(bestTrail)->sprite, "trail1");
  EXPECT_EQ(progresstest::anim(figures[1])->triggerCount("PreviewTrail"), 1);  // "UnlockedCH" is 1 now
}

TEST_F(LootPanel, TrailChestUnlocksTheTrailAndShowsItsIconHalfASecondLater) {
  // An odd count, so this visit offers a trail without having to play an earlier one. The claim
  // makes it 4, which is even again.
  pk::BestR.set(3.f);
  build();
  ASSERT_TRUE(loot->trail);
  loot->GetMyLoot();
  w->frame(0.05f);
  const int t = loot->trailNum;
  SceneObject* icon = chests[size_t(t)]->child(3);
  loot->SelectButton(t);
  // The unlock and the reward count are saved at the tap itself; only the icon and the disabled
  // button wait for the delay.
  EXPECT_EQ(pk::UnlockedTr.get(0), 1);
  EXPECT_EQ(pk::BestR.get(0.f), 4.f);
  EXPECT_FALSE(icon->activeSelf());
  advance(0.5f);
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(progresstest::image(icon)->sprite, "trail1");
  EXPECT_TRUE(progresstest::anim(icon)->getBool("unlock"));
  EXPECT_TRUE(open(t));

  revisit();
  EXPECT_TRUE(loot->skin);  // "BestR" 4.0: a character again
}

TEST_F(LootPanel, OnlyTheChestOfTheOfferedKindPaysTheBestReward) {
  // With a trail on offer, the character chest is an ordinary coin chest. Tapping it must pay its
  // label and leave both the unlock count and "BestR" as they were, or the turn would pass without
  // the trail being claimed.
  pk::BestR.set(1.f);
  pk::Coins.set(0);
  build();
  ASSERT_TRUE(loot->trail);
  loot->GetMyLoot();
  const int c = loot->characterNum;
  const int amount = std::stoi(label(c));
  loot->SelectButton(c);
  EXPECT_EQ(pk::UnlockedCH.get(0), 0);
  EXPECT_EQ(pk::BestR.get(0.f), 1.f);
  EXPECT_EQ(pk::Coins.get(0), amount);
}

TEST_F(LootPanel, TrailChestSeparation) {
  struct Case {
    int character, trail, expected;
  };
  // The trail chest moves only on a clash: 3,3 gives 4, while at the last index 8,8 has no room
  // above and gives 7. A pair that already differs, such as 2,5, keeps its 5.
  for (const Case& c : {Case{8, 8, 7}, Case{3, 3, 4}, Case{0, 0, 1}, Case{7, 7, 8}, Case{2, 5, 5}})
    EXPECT_EQ(LevelCompleteShopManager::separateTrailChest(c.character, c.trail, 8), c.expected)
        << c.character << "," << c.trail;
  // Drawn on many visits, the two reward chests always differ and lie among the nine.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Seeded before the revisit because the chests are drawn during start-up. No chest is tapped
    // in this loop, so saved progress stays the same and only the draw varies.
    engine::Random::seed(seed);
    revisit();
    EXPECT_NE(loot->characterNum, loot->trailNum) << "seed " << seed;
    EXPECT_GE(std::min(loot->characterNum, loot->trailNum), 0);
    EXPECT_LE(std::max(loot->characterNum, loot->trailNum), 8);
  }
}

TEST_F(LootPanel, CoinChestPaysItsLabelAtTheTapAndShowsTheBalanceHalfASecondLater) {
  pk::Coins.set(100);
  build();
  loot->GetMyLoot();
  w->frame(0.05f);
  const int c = coinChest();
  // Replaces the random amount with a known one, so the balance can be checked exactly: 100 + 15 =
  // 115.
  setLabel(c, "15");
  engine::Log::clear();
  loot->SelectButton(c);
  // The store already holds the new balance while the text still shows the old one; leaving the
  // screen before the reveal does not lose the prize.
  EXPECT_EQ(pk::Coins.get(0), 115);
  EXPECT_EQ(coinsText->text, "100");
  EXPECT_TRUE(engine::Log::contains("0 " + std::to_string(c) + " " + std::to_string(loot->characterNum)));
  EXPECT_TRUE(progresstest::anim(chests[size_t(c)]->child(0))->getBool("unlock"));
  // Nine frames of 0.05 s stop one frame short of the delayed call, and the single frame further
  // down reaches it. Together they pin the delay to half a second.
  advance(0.45f);
  EXPECT_EQ(coinsText->text, "100");
  EXPECT_FALSE(open(c));
  advance(0.05f);
  EXPECT_EQ(coinsText->text, "115");
  EXPECT_TRUE(chests[size_t(c)]->child(1)->activeSelf());
  EXPECT_TRUE(open(c));
}

TEST_F(LootPanel, CoinRevealRepeatsOnlyWhileTheCoinGroupIsInvisible) {
  for (float alpha : {0.f, 1.f}) {
    revisit();
    loot->GetMyLoot();
    const int c = coinChest();
    SceneObject* coins = chests[size_t(c)]->child(1);
    // Set before the tap so that the value is in place whenever the later check reads it.
    coins->get<engine::CanvasGroup>()->alpha = alpha;
    loot->SelectButton(c);
    advance(0.5f);
    ASSERT_TRUE(coins->activeSelf());
    coins->setActive(false);  // the group went away after the first reveal
    // Brings the time since the tap to 1.2 s, late enough for a second reveal. With alpha 0 the
    // group is switched on again; with alpha 1 it must stay off.
    advance(0.7f);
    EXPECT_EQ(coins->activeSelf(), alpha == 0.f) << "alpha " << alpha;
  }
}

TEST_F(LootPanel, AChestOpensOnceEvenWhileItsButtonIsStillTappable) {
  pk::Coins.set(0);
  build();
  loot->GetMyLoot();
  const int coin = coinChest();
  const int amount = std::stoi(label(coin));
  // No time passes between these four taps, so both buttons are still interactable and the manager
  // itself has to remember which chests were taken. Two keys go for two chests, leaving 3 - 2 = 1,
  // and each prize is paid once.
  loot->SelectButton(coin);
  loot->SelectButton(coin);
  loot->SelectButton(loot->characterNum);
  loot->SelectButton(loot->characterNum);
  EXPECT_EQ(pk::Coins.get(0), amount);
  EXPECT_EQ(pk::UnlockedCH.get(0), 1);
  EXPECT_EQ(pk::BestR.get(0.f), 1.f);
  EXPECT_EQ(loot->KeysLeft, 1);
}

TEST_F(LootPanel, KeysGoOutInOrderAndTheFourthTapIsIgnored) {
  build();
  loot->GetMyLoot();
  std::vector<int> coinChests;
  // Leaves out only the character chest. On a first visit no trail is offered, so the trail chest
  // pays coins and may be among the four.
  for (int i = 0; i < 9 && coinChests.size() < 4; ++i)
    if (i != loot->characterNum) coinChests.push_back(i);
  loot->SelectButton(coinChests[0]);
  // Icons go dark from the last to the first: with two keys left, indices 0 and 1 are still lit.
  EXPECT_EQ(keysShown(), (std::vector<bool>{true, true, false}));
  loot->SelectButton(coinChests[1]);
  EXPECT_EQ(keysShown(), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(get3x->activeSelf());
  loot->SelectButton(coinChests[2]);
  EXPECT_EQ(keysShown(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(get3x->activeSelf());
  EXPECT_FALSE(chooseText->activeSelf());

  const int coins = pk::Coins.get(0);
  // With no keys left, neither a fresh coin chest nor the character chest may react; a claim here
  // would give the best reward for free.
  loot->SelectButton(coinChests[3]);
  loot->SelectButton(loot->characterNum);
  EXPECT_EQ(loot->KeysLeft, 0);
  EXPECT_EQ(pk::Coins.get(0), coins);
  EXPECT_EQ(pk::UnlockedCH.get(0), 0);
  // Runs well past the half-second call, to show that the ignored tap scheduled nothing either.
  advance(1.5f);
  EXPECT_FALSE(open(coinChests[3]));
}

TEST_F(LootPanel, ExtraKeysComeFromASuccessfulShowingAtMostTwice) {
  build();
  loot->GetMyLoot();
  // Taps up to three closed chests in index order, so three rounds cover 0 to 2, 3 to 5 and 6 to
  // 8. The wait after each tap matters: open() turns true only after the delay, and a later round
  // would otherwise tap chests that are already taken and spend no key.
  auto spendAll = [&] {
    for (int i = 0, spent = 0; i < 9 && spent < 3; ++i)
      if (!open(i)) {
        loot->SelectButton(i);
        ++spent;
        advance(0.5f);
      }
  };
  spendAll();
  ASSERT_TRUE(get3x->activeSelf());

  ads->setNextOutcome(false);  // closed early: nothing
  loot->GetThreeReward();
  advance(0.1f);
  EXPECT_EQ(loot->KeysLeft, 0);
  EXPECT_TRUE(get3x->activeSelf());

  // Two successes are prepared because both presses below reach the bridge, which makes three
  // requests with the failed one. Only one of them may grant keys: the count ends at 3, not 6, and
  // get3xCount at 1.
  ads->setNextOutcome(true);
  ads->setNextOutcome(true);
  loot->GetThreeReward();
  loot->GetThreeReward();  // pressed twice before the showing ended
  advance(0.1f);
  EXPECT_EQ(ads->requested(), 3);
  EXPECT_EQ(loot->KeysLeft, 3);
  EXPECT_EQ(loot->get3xCount, 1);
  EXPECT_EQ(keysShown(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(chooseText->activeSelf());
  EXPECT_FALSE(get3x->activeSelf());
  EXPECT_EQ(engine::Log::count("Closed rewarded from: AdBridge -> Completed True"), 1u);

  spendAll();
  EXPECT_TRUE(get3x->activeSelf());  // get3xCount 1: offered once more
  ads->setNextOutcome(true);
  loot->GetThreeReward();
  advance(0.1f);
  // The second grant is the last. After the next three chests the button stays hidden, as 3 + 3 +
  // 3 keys have opened all nine.
  EXPECT_EQ(loot->get3xCount, 2);
  spendAll();
  EXPECT_EQ(loot->KeysLeft, 0);
  EXPECT_FALSE(get3x->activeSelf());  // nine keys for the nine chests
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(open(i)) << "chest " << i;
  EXPECT_EQ(pk::UnlockedCH.get(0), 1);  // the character chest was among the nine
}

TEST_F(LootPanel, EntryThroughTheShowingKeepsKeysAndThroughGetMyLootZeroesThem) {
  // A saved count other than zero shows the difference between the two ways in: the showing keeps
  // the 2, GetMyLoot() writes 0.
  pk::Keys.set(2);
  build();
  w->clock().setTimeScale(0);

  ads->setNextOutcome(false);
  loot->GetInstanLoot();
  w->frame(0.05f);
  EXPECT_FALSE(panel->activeSelf());
  // A showing that was closed early must leave the game as it was, with the panel hidden and the
  // clock still stopped.
  EXPECT_EQ(w->clock().timeScale(), 0.f);

  ads->setNextOutcome(true);
  loot->GetInstanLoot();
  EXPECT_EQ(ads->pending(), std::nullopt);
  w->frame(0.05f);  // delivered at the end of the frame
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(pk::Keys.get(-1), 2);
  w->frame(0.05f);
  EXPECT_EQ(w->clock().timeScale(), 1.f);  // the panel's frame step

  revisit();
  w->clock().setTimeScale(0);
  loot->GetMyLoot();
  // Read with -1 as the default, so a stored 0 cannot be mistaken for a missing key.
  EXPECT_EQ(pk::Keys.get(-1), 0);
  EXPECT_EQ(w->clock().timeScale(), 1.f);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(LootPanel, CompleteMethodEntersOrShowsTheEndPanel) {
  pk::Keys.set(1);
  build();
  // A failed result shows the end panel and leaves the saved key alone; a successful one opens the
  // loot panel and zeroes the keys, as GetMyLoot() does.
  loot->CompleteMethod(false, "AdBridge");
  EXPECT_TRUE(endPanel->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(pk::Keys.get(-1), 1);
  EXPECT_TRUE(engine::Log::contains("Closed rewarded from: AdBridge -> Completed False"));
  loot->CompleteMethod(true, "AdBridge");
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(pk::Keys.get(-1), 0);
}

TEST_F(LootPanel, EverythingUnlockedNeverReachesPastTheLists) {
  // Four figures and four trails: the last numbers are 3.
  struct Case {
    int unlockedCH, unlockedTr;
    float bestR;
    bool skin, trail;
  };
  // "BestR" names the preferred kind, and an exhausted kind gives way to the other: 3/0 with an
  // even count would offer a character, but 3 is the last figure, so a trail comes instead. With
  // both at 3, or both at 9 beyond the lists, nothing is offered.
  for (const Case& c : {Case{3, 0, 0.f, false, true}, Case{0, 3, 1.f, true, false}, Case{3, 3, 0.f, false, false},
                        Case{3, 3, 1.f, false, false}, Case{9, 9, 0.f, false, false}}) {
    SCOPED_TRACE(std::to_string(c.unlockedCH) + "/" + std::to_string(c.unlockedTr));
    pk::UnlockedCH.set(c.unlockedCH);
    pk::UnlockedTr.set(c.unlockedTr);
    pk::BestR.set(c.bestR);
    pk::Coins.set(0);
    revisit();
    EXPECT_EQ(loot->skin, c.skin);
    EXPECT_EQ(loot->trail, c.trail);
    loot->GetMyLoot();
    w->frame(0.05f);
    EXPECT_EQ(bestSkin->activeSelf(), c.skin);
    EXPECT_EQ(bestTrail->activeSelf(), c.trail);
    if (c.trail) EXPECT_EQ(progresstest::image(bestTrail)->sprite, "trail" + std::to_string(c.unlockedTr + 1));

    // Every tap of the two reward chests pays either that reward or coins, never past a list.
    const int paid = std::stoi(label(loot->characterNum)) + std::stoi(label(loot->trailNum));
    loot->SelectButton(loot->characterNum);
    loot->SelectButton(loot->trailNum);
    advance(1.5f);
    EXPECT_EQ(pk::UnlockedCH.get(0), c.unlockedCH + (c.skin ? 1 : 0));
    EXPECT_EQ(pk::UnlockedTr.get(0), c.unlockedTr + (c.trail ? 1 : 0));
    if (!c.skin && !c.trail) EXPECT_EQ(pk::Coins.get(0), paid);
  }
  // The log is not cleared between cases, so these lines may come from any of them; the missing
  // figure 9 belongs to the 9/9 case.
  EXPECT_TRUE(engine::Log::contains("loot panel: every character and trail is unlocked; all chests pay coins"));
  EXPECT_TRUE(engine::Log::contains("loot panel: no character figure 9; the camera stays"));
}

TEST_F(LootPanel, ShortListsCostLogLinesNotCrashes) {
  // Five chests still leave four besides the character chest, enough to spend three keys. The
  // number of keys does not follow the icons: one icon, yet KeysLeft starts at 3.
  build({.figures = 2, .trails = 2, .chests = 5, .keys = 1});
  EXPECT_TRUE(engine::Log::contains("loot panel: 5 chest buttons, expected 9"));
  EXPECT_TRUE(engine::Log::contains("loot panel: 1 key icons, expected 3"));
  EXPECT_LE(std::max(loot->characterNum, loot->trailNum), 4);  // rewards only among the chests there are
  loot->GetMyLoot();
  loot->SelectButton(7);
  EXPECT_EQ(loot->KeysLeft, 3);  // no chest 7: no key spent
  EXPECT_TRUE(engine::Log::contains("loot panel: no chest button 7; the tap is ignored"));
  for (int i = 0; i < 5 && loot->KeysLeft > 0; ++i)
    if (i != loot->characterNum) loot->SelectButton(i);
  advance(1.5f);
  EXPECT_EQ(loot->KeysLeft, 0);
  EXPECT_FALSE(keyIcons[0]->activeSelf());
  EXPECT_TRUE(get3x->activeSelf());

  // No amounts at all, and a label that is not a number.
  pk::Coins.set(3);
  // Done by hand instead of through revisit(), which would run the start-up before the list of
  // amounts could be emptied.
  newWorld();
  build({}, false);
  loot->coinsNumbers.clear();
  w->frame(0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(label(i), "0");
  const int c = coinChest();
  // Text that does not parse as a number pays 0 and is logged, so the balance keeps its 3.
  setLabel(c, "lots");
  loot->SelectButton(c);
  EXPECT_EQ(pk::Coins.get(0), 3);
  EXPECT_TRUE(engine::Log::contains("loot panel: chest " + std::to_string(c) + " shows no amount; it pays 0 coins"));
}
}  // namespace

namespace {
// Tampered saves hold counters at the top of the int range: claims and coin prizes stay there
// instead of wrapping (a wrapped unlock count would lock every shop entry, coins would turn into
// a debt), and a kind whose count is at the top has nothing left to offer.
TEST_F(LootPanel, TamperedCountersSaturate) {
  constexpr int kMax = 2147483647;
  struct Case {
    const char* name;
    int coins, unlockedCH, unlockedTr;
    float bestR;
    bool skin, trail;                            // what is offered
    int coinsAfterAtLeast, chAfter, trAfter;     // after tapping the three chests
  };
  // The smallest prize is 5, so kMax - 3 passes the top with the first coin chest. In the last row
  // all three chests pay coins, hence at least 3 * 5 = 15; where one chest gives a reward, 5 is a
  // loose lower bound.
  const Case cases[] = {
      {"coins at the top", kMax, 0, 0, 0.f, true, false, kMax, 1, 0},
      {"coins just below", kMax - 3, 0, 0, 0.f, true, false, kMax, 1, 0},
      {"characters at the top", 0, kMax, 0, 0.f, false, true, 5, kMax, 1},
      {"trails at the top", 0, 0, kMax, 1.f, true, false, 5, 1, kMax},
      {"both at the top", 0, kMax, kMax, 0.f, false, false, 15, kMax, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A revisit keeps the store, so it is reopened here to stop one case's counters from reaching
    // the next.
    engine::prefs().openInMemory();
    pk::Coins.set(c.coins);
    pk::UnlockedCH.set(c.unlockedCH);
    pk::UnlockedTr.set(c.unlockedTr);
    pk::BestR.set(c.bestR);
    revisit();
    EXPECT_EQ(loot->skin, c.skin);
    EXPECT_EQ(loot->trail, c.trail);
    loot->GetMyLoot();
    w->frame(0.05f);
    // Finds a third chest among 0, 1 and 2. The two reward chests can occupy at most two of these,
    // so one is left: with rewards in 0 and 1 it is 2, with rewards in 1 and 5 it is 0. The three
    // taps then use up exactly the three keys.
    const int other = loot->characterNum != 0 && loot->trailNum != 0 ? 0 : loot->characterNum != 1 && loot->trailNum != 1 ? 1 : 2;
    for (int chest : {loot->characterNum, loot->trailNum, other}) loot->SelectButton(chest);
    advance(2.f);
    EXPECT_GE(pk::Coins.get(0), c.coinsAfterAtLeast);
    EXPECT_EQ(pk::UnlockedCH.get(0), c.chAfter);
    EXPECT_EQ(pk::UnlockedTr.get(0), c.trAfter);
  }
}
}  // namespace
