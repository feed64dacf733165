// The shop on a small scene: four display figures with hand bones, four bracelets, the runner
// dressed from the same templates, tab buttons and the two button lists.
#include <gtest/gtest.h>

#include "platform/host/LinkOpener.h"
#include "platform/ui/Widgets.h"
#include "prefkeys/PrefKeys.h"
#include "progress/ShopManager.h"
#include "runner/Player.h"
#include "support/TestWorld.h"

using engine::Color;
using engine::SceneObject;
using engine::Vec3;
using game::ShopManager;
using testsupport::TestWorld;
namespace pk = game::prefkeys;

namespace {
// The bones from a model's root down to its hand, in the form findChild() takes. Both paths have
// to match the hierarchy of TestWorld::characterNode(), or worn() reports a missing hand.
const char* const kLeft =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/mixamorig:LeftArm/"
    "mixamorig:LeftForeArm/mixamorig:LeftHand";
const char* const kRight =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
    "mixamorig:RightForeArm/mixamorig:RightHand";
// The tint given to every button image when it is made. A button that still has it was not
// recoloured by the shop, which is how tests recognise a locked entry.
const Color kSceneLook{0.5f, 0.5f, 0.5f, 1};

// Saved selections and unlock counts go in before build(), because the shop and the runner read
// them in their start-up. Tests that need several saves call fresh() between builds.
struct Shop : ::testing::Test {
  std::unique_ptr<TestWorld> tw;
  engine::World* w = nullptr;
  ShopManager* shop = nullptr;
  testsupport::RunnerRig<game::Player> runner;
  std::vector<SceneObject*> figures, charButtons, trailButtons;
  SceneObject *camera = nullptr, *panel = nullptr, *outfitTab = nullptr, *trailTab = nullptr;
  SceneObject *outfitsList = nullptr, *trailsList = nullptr;

  void SetUp() override { fresh(); }
  /// A new world and an empty store.
  void fresh() {
    figures.clear();
    charButtons.clear();
    trailButtons.clear();
    // Destroys the old world before the new one is constructed. Assigning directly would build the
    // second while the first was still alive.
    tw.reset();
    tw = std::make_unique<TestWorld>();
    w = &tw->world();
  }

  SceneObject& obj(const std::string& name, SceneObject* parent = nullptr) { return w->createObject(name, parent); }
  SceneObject& uiButton(const std::string& name, SceneObject* parent) {
    SceneObject& b = obj(name, parent);
    b.add<engine::Button>();
    b.add<engine::Image>().color = kSceneLook;
    return b;
  }

  /// Builds the shop and the runner and runs their start-up. `charButtonCount` < 0: one per figure.
  void build(int charButtonCount = -1) {
    std::vector<engine::TemplateRef> characters, bracelets;
    // The figures and the runner are made from the same templates, so a bracelet or model name
    // checked on one side means the same on the other.
    for (int i = 0; i < 4; ++i) {
      characters.push_back(tw->addTemplate("Char" + std::to_string(i), TestWorld::characterNode("Char" + std::to_string(i))));
      bracelets.push_back(tw->addTemplate("Bracelet" + std::to_string(i), {{"name", "Bracelet" + std::to_string(i)}}));
    }
    tw->roof(-10, 10);
    runner = tw->placeRunner<game::Player>({});
    runner.runner->players = characters;
    runner.runner->Breclets = bracelets;

    camera = &obj("ShopCamera");
    camera->setPosition({-5, 2, -8});
    SceneObject& row = obj("Figures");
    // The row is raised to y = 50 while the camera stays at y = 2, so a check of the camera's full
    // position shows that only x follows the figure.
    row.setPosition({0, 50, 0});
    for (int i = 0; i < 4; ++i) {
      SceneObject& f = w->instantiate(*characters[size_t(i)].tpl, &row);
      f.setLocalPosition({10.f * float(i), 0, 0});
      figures.push_back(&f);
    }
    panel = &obj("ShopPanel");
    // Starts hidden, so ShopPanelOn() has a visible effect to check.
    panel->setActive(false);
    outfitsList = &obj("OutfitsList", panel);
    trailsList = &obj("TrailsList", panel);
    const int nChar = charButtonCount < 0 ? 4 : charButtonCount;
    for (int i = 0; i < nChar; ++i) charButtons.push_back(&uiButton("Ch" + std::to_string(i), outfitsList));
    for (int i = 0; i < 4; ++i) trailButtons.push_back(&uiButton("Tr" + std::to_string(i), trailsList));
    outfitTab = &uiButton("OutfitTab", panel);
    // Becomes child 0 of the tab, where the tests look for the icon's tint.
    uiButton("Icon", outfitTab);
    trailTab = &uiButton("TrailTab", panel);
    uiButton("Icon", trailTab);

    shop = &obj("Shop").add<ShopManager>();
    shop->ShopPanel = panel;
    shop->ShopCurrentCamera = camera;
    shop->player = runner.root;
    for (auto* f : figures) shop->players.emplace_back(f);
    for (auto* b : charButtons) shop->Buttons.emplace_back(b);
    for (auto* b : trailButtons) shop->TrailsButtons.emplace_back(b);
    shop->Breclets = bracelets;
    shop->outfitbutton = outfitTab;
    shop->trailbutton = trailTab;
    shop->selectcolor = {1, 0.8f, 0, 1};
    shop->unselectcolor = {0.3f, 0.3f, 0.3f, 1};
    shop->selecticoncolor = {1, 1, 1, 1};
    shop->unselecticoncolor = {0.6f, 0.6f, 0.6f, 1};
    shop->OutfitsList = outfitsList;
    shop->TrailsList = trailsList;
    // Comes last because it runs the start-up: a reference set after this point would be missing
    // when the shop dresses its first figure.
    tw->begin();
  }

  static engine::Animator* anim(SceneObject* o) { return o->get<engine::Animator>(); }
  /// Names of what a hand bone of `model` holds, counting only what survives the frame.
  static std::vector<std::string> worn(SceneObject* model, const char* path) {
    std::vector<std::string> out;
    SceneObject* hand = model->findChild(path);
    if (!hand) return {"<no hand>"};
    for (auto* c : hand->children())
      if (!c->isRemoving()) out.push_back(c->name());
    return out;
  }
  static bool interactable(SceneObject* b) { return b->get<engine::Button>()->interactable; }
  static Color tintOf(SceneObject* b) { return b->get<engine::Image>()->color; }
  // The holder has two children and the model is the second. Tests step a frame after a selection
  // before calling this, so that the replaced model has left and index 1 is the new one.
  SceneObject* runnerModel() const { return runner.holder->child(1); }
};

TEST_F(Shop, StartUpEnablesTheUnlockedButtonsAndShowsTheSelection) {
  struct Case {
    int unlockedCH, unlockedTr;
  };
  const Color green{0, 61, 0, 255};
  // A count is the highest unlocked index, not a number of entries: with 2, buttons 0, 1 and 2 are
  // enabled and 3 stays locked. With 0 the first entry is still available.
  for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{3, 3}}) {
    SCOPED_TRACE(std::to_string(c.unlockedCH) + "/" + std::to_string(c.unlockedTr));
    fresh();
    pk::UnlockedCH.set(c.unlockedCH);
    pk::UnlockedTr.set(c.unlockedTr);
    build();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(interactable(charButtons[size_t(i)]), i <= c.unlockedCH) << "character " << i;
      EXPECT_EQ(tintOf(charButtons[size_t(i)]), i <= c.unlockedCH ? green : kSceneLook) << "character " << i;
      EXPECT_EQ(interactable(trailButtons[size_t(i)]), i <= c.unlockedTr) << "trail " << i;
      EXPECT_EQ(tintOf(trailButtons[size_t(i)]), i <= c.unlockedTr ? green : kSceneLook) << "trail " << i;
    }
    // No selection saved: the camera is on figure 0, which previews and wears bracelet 0.
    EXPECT_EQ(camera->position(), Vec3(0, 2, -8));
    EXPECT_EQ(anim(figures[0])->triggerCount("PreviewSkin"), 1);
    EXPECT_EQ(worn(figures[0], kLeft), std::vector<std::string>{"Bracelet0"});
    EXPECT_EQ(worn(figures[0], kRight), std::vector<std::string>{"Bracelet0"});
    EXPECT_EQ(shop->lefthand.get(), figures[0]->findChild(kLeft));
    EXPECT_EQ(shop->righthand.get(), figures[0]->findChild(kRight));
  }
}

TEST_F(Shop, DamagedUnlockCountsNeverLockNumberZero) {
  // A count wrapped past the top of the int range, or a negative hand edit.
  for (int bad : {-2147483647 - 1, -5}) {
    SCOPED_TRACE(bad);
    fresh();
    pk::UnlockedCH.set(bad);
    pk::UnlockedTr.set(bad);
    build();
    EXPECT_TRUE(interactable(charButtons[0]));
    EXPECT_TRUE(interactable(trailButtons[0]));
    for (int i = 1; i < 4; ++i) {
      EXPECT_FALSE(interactable(charButtons[size_t(i)])) << "character " << i;
      EXPECT_FALSE(interactable(trailButtons[size_t(i)])) << "trail " << i;
    }
  }
}

TEST_F(Shop, SelectChMovesThePreviewAndRedressesTheRunner) {
  // Selects figure 1 with bracelet 2, neither of them the default, so the start-up has to read
  // both keys to pass the check below.
  pk::Selected.set(1);
  pk::Selectedbrec.set(2);
  pk::UnlockedCH.set(3);
  build();
  ASSERT_EQ(anim(figures[1])->triggerCount("PreviewSkin"), 1);
  // Lets the start-up changes settle, so the remembered model is the one the runner really wears.
  w->frame(0);
  SceneObject* oldModel = runnerModel();

  shop->SelectCh(3);
  EXPECT_EQ(pk::Selected.get(0), 3);
  EXPECT_EQ(anim(figures[1])->triggerCount("PreviewSkin"), 0);  // reset to its default state
  EXPECT_EQ(anim(figures[3])->triggerCount("PreviewSkin"), 1);
  // Figure 3 stands at 10 * 3 = 30; y and z keep the values from build().
  EXPECT_EQ(camera->position(), Vec3(30, 2, -8));
  EXPECT_EQ(worn(figures[3], kLeft), std::vector<std::string>{"Bracelet2"});
  EXPECT_EQ(worn(figures[3], kRight), std::vector<std::string>{"Bracelet2"});
  EXPECT_EQ(worn(figures[1], kLeft), std::vector<std::string>{"Bracelet2"});  // keeps what it wore
  w->frame(0);
  EXPECT_NE(runnerModel(), oldModel);
  EXPECT_EQ(runnerModel()->name(), "Char3");
  EXPECT_EQ(runner.holder->childCount(), 2u);
  EXPECT_EQ(worn(runnerModel(), kLeft), std::vector<std::string>{"Bracelet2"});
  EXPECT_EQ(worn(runnerModel(), kRight), std::vector<std::string>{"Bracelet2"});

  // Back to figure 1 after a bracelet change: its old bracelet goes, the current one comes.
  shop->SelectTrail(0);
  shop->SelectCh(1);
  w->frame(0);
  EXPECT_EQ(worn(figures[1], kLeft), std::vector<std::string>{"Bracelet0"});
  EXPECT_EQ(worn(figures[1], kRight), std::vector<std::string>{"Bracelet0"});
  EXPECT_EQ(runnerModel()->name(), "Char1");
}

TEST_F(Shop, SelectTrailReplacesTheBraceletsAndTheRunnersModel) {
  build();
  w->frame(0);
  SceneObject* oldModel = runnerModel();
  shop->SelectTrail(2);
  EXPECT_EQ(pk::Selectedbrec.get(0), 2);
  SceneObject* hand = figures[0]->findChild(kLeft);
  // Counts both the outgoing and the incoming bracelet, since childCount() includes objects marked
  // for removal, unlike worn().
  EXPECT_EQ(hand->childCount(), 2u);  // the old bracelet leaves at the end of the frame
  w->frame(0);
  EXPECT_EQ(worn(figures[0], kLeft), std::vector<std::string>{"Bracelet2"});
  EXPECT_EQ(hand->childCount(), 1u);
  EXPECT_EQ(worn(figures[0], kRight), std::vector<std::string>{"Bracelet2"});
  EXPECT_NE(runnerModel(), oldModel);  // a new model copy, not only new bracelets
  EXPECT_EQ(runnerModel()->name(), "Char0");
  EXPECT_EQ(worn(runnerModel(), kLeft), std::vector<std::string>{"Bracelet2"});

  // Two selections in one frame still leave one bracelet per wrist.
  shop->SelectTrail(1);
  shop->SelectTrail(3);
  w->frame(0);
  EXPECT_EQ(worn(figures[0], kLeft), std::vector<std::string>{"Bracelet3"});
  EXPECT_EQ(hand->childCount(), 1u);
}

TEST_F(Shop, TabsSetScaleTintAndListWithoutCompounding) {
  pk::Selected.set(2);
  build();
  // Pressed twice to show that the scale is set and not multiplied: the tab must end at 1.1, not
  // 1.1 * 1.1 = 1.21. The preview trigger, in contrast, fires on each press and reaches 2.
  shop->Selecttrails();
  shop->Selecttrails();
  EXPECT_EQ(trailTab->localScale(), Vec3(1.1f));
  EXPECT_EQ(outfitTab->localScale(), Vec3(1));
  EXPECT_EQ(tintOf(trailTab), shop->selectcolor);
  EXPECT_EQ(tintOf(trailTab->child(0)), shop->selecticoncolor);
  EXPECT_EQ(tintOf(outfitTab), shop->unselectcolor);
  EXPECT_EQ(tintOf(outfitTab->child(0)), shop->unselecticoncolor);
  EXPECT_TRUE(trailsList->activeSelf());
  EXPECT_FALSE(outfitsList->activeSelf());
  EXPECT_EQ(anim(figures[2])->triggerCount("PreviewTrail"), 2);

  // Switching back has to undo everything the other tab did: scale, both tints and the visible
  // list.
  shop->SelectOutfits();
  EXPECT_EQ(outfitTab->localScale(), Vec3(1.1f));
  EXPECT_EQ(trailTab->localScale(), Vec3(1));
  EXPECT_EQ(tintOf(outfitTab), shop->selectcolor);
  EXPECT_EQ(tintOf(trailTab->child(0)), shop->unselecticoncolor);
  EXPECT_TRUE(outfitsList->activeSelf());
  EXPECT_FALSE(trailsList->activeSelf());
  EXPECT_EQ(anim(figures[2])->triggerCount("PreviewSkin"), 2);  // start-up and the tab

  shop->ShopPanelOn();
  EXPECT_TRUE(panel->activeSelf());
  shop->ShopPanelOff();
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Shop, SavedSelectionBeyondItsListShowsIndexZeroWithOneLogLine) {
  // Both numbers lie past the last index, 3. The shop falls back to entry 0 for display instead of
  // indexing outside its lists.
  pk::Selected.set(9);
  pk::Selectedbrec.set(7);
  build();
  EXPECT_EQ(camera->position(), Vec3(0, 2, -8));
  EXPECT_EQ(anim(figures[0])->triggerCount("PreviewSkin"), 1);
  EXPECT_EQ(worn(figures[0], kLeft), std::vector<std::string>{"Bracelet0"});
  // Both tab calls use the saved selection again, yet the counts below must stay at one: the
  // warning is given once, not on every read.
  shop->SelectOutfits();
  shop->Selecttrails();
  const std::string ch = "shop: saved \"Selected\" = 9 is outside the 4 entries; showing index 0";
  const std::string br = "shop: saved \"Selectedbrec\" = 7 is outside the 4 entries; showing index 0";
  EXPECT_EQ(engine::Log::count(ch), 1u);
  EXPECT_EQ(engine::Log::count(br), 1u);
  // A valid selection repairs the save.
  shop->SelectCh(2);
  EXPECT_EQ(pk::Selected.get(0), 2);
  EXPECT_EQ(anim(figures[0])->triggerCount("PreviewSkin"), 0);
}

TEST_F(Shop, ShortOrWrongInputsAreRefusedWithoutTouchingTheSave) {
  // Too few buttons only cost a log line; whether a selection is accepted depends on the four
  // figures and bracelets, not on the buttons.
  build(2);  // two character buttons for four figures
  EXPECT_TRUE(engine::Log::contains("shop: 2 character buttons for 4 entries; the missing ones are skipped"));
  // Tries the first index past the end and one before the start, the two edges of the accepted
  // range 0 to 3.
  shop->SelectCh(4);
  shop->SelectCh(-1);
  shop->SelectTrail(4);
  // Reading with an unlikely default returns it only if the key was not written, so -5 shows that
  // the refused calls saved nothing.
  EXPECT_EQ(pk::Selected.get(-5), -5);
  EXPECT_EQ(pk::Selectedbrec.get(-5), -5);
  EXPECT_TRUE(engine::Log::contains("shop: no character figure 4; the selection is ignored"));
  EXPECT_TRUE(engine::Log::contains("shop: no bracelet 4; the selection is ignored"));
}

TEST_F(Shop, RateUsOpensTheLinkAndSavesRateOnEveryPress) {
  std::vector<std::vector<std::string>> launched;
  // Stands in for the real launcher: it records the arguments and reports success, so no link is
  // opened during the test.
  engine::setLinkLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  build();
  const std::string link = "market://details?id=example.rooftop";
  for (int press = 0; press < 2; ++press) {
    // Set back to 0 before each press; otherwise the second pass would find the 1 left by the
    // first and prove nothing.
    pk::rate.set(0);
    shop->RateUs(link);
    EXPECT_EQ(pk::rate.get(0), 1);
  }
  // Guards the index below and shows that the second press launched the link again.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0].back(), link);
  // The launcher holds a reference to this test's local list, so it is removed before that list
  // goes out of scope.
  engine::setLinkLauncher({});
}
}  // namespace
