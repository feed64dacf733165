// The race scene's runners are dressed from the content: the player's runner wears the saved
// character with a bracelet on each hand bone, every AI runner swapped its placeholder for one of
// the AI's own models (never a player character, in colours of their own), the shop re-dresses the runner for every character and trail, and the sideways
// controls move the player's runner.
#include <gtest/gtest.h>

#include <algorithm>

#include "ContentWorld.h"
#include "platform/core/SceneObject.h"
#include "progress/ShopManager.h"
#include "runner/Player.h"

namespace contenttest {
namespace {

bool wearsBracelet(const engine::ObjectRef& hand) {
  engine::SceneObject* h = hand.get();
  if (!h) return false;
  for (size_t i = 0; i < h->childCount(); ++i)
    if (h->child(i)->name().rfind("Bracelet", 0) == 0) return true;
  return false;
}

TEST(RaceScene, RunnersAreDressedFromTheContent) {
  ContentWorld w(7);
  engine::prefs().setInt("LevelNo", 3);
  w.load(raceScene());
  for (int i = 0; i < 20; ++i) w.frame();  // past the placing of the chased runners (0.1 s)
  auto* player = w.world().findFirst<game::Player>();
  ASSERT_NE(player, nullptr);
  engine::SceneObject* model = w.find("Player/ModelHolder")->child(1);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name(), "Character0");
  ASSERT_TRUE(player->lefthand.get() && player->righthand.get());
  EXPECT_EQ(player->lefthand.get()->name(), "mixamorig:LeftHand");
  EXPECT_EQ(player->righthand.get()->name(), "mixamorig:RightHand");
  EXPECT_TRUE(wearsBracelet(player->lefthand) && wearsBracelet(player->righthand));
  for (const char* group : {"Enemies", "ChasedEnemies"}) {
    engine::SceneObject* g = w.find(group);
    ASSERT_NE(g, nullptr);
    for (size_t i = 0; i < g->childCount(); ++i) {
      engine::SceneObject* holder = g->child(i)->child(0);
      ASSERT_EQ(holder->childCount(), 2u) << g->child(i)->path();
      EXPECT_EQ(holder->child(1)->name().rfind("Rival", 0), 0u) << g->child(i)->path();
    }
  }
}

// The kit colour of a model: the shape colour of its chest bone.
Vec3 kitColour(const json& model) {
  const json* o = &model;
  for (const char* bone : {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1"}) {
    const json* next = nullptr;
    if (o->contains("children"))
      for (const json& c : (*o)["children"])
        if (c.value("name", "") == bone) next = &c;
    if (!next) {
      ADD_FAILURE() << model.value("name", "?") << " has no bone " << bone;
      return Vec3(-10);
    }
    o = next;
  }
  const json& col = (*o)["components"][0]["color"];
  return Vec3(col[0], col[1], col[2]);
}

TEST(RaceScene, AIModelsAreTheirOwnSetInColoursNoPlayerCharacterWears) {
  const json chars = readJson(contentDir() / "templates" / "characters.json")["templates"];
  const json runners = readJson(contentDir() / "templates" / "runners.json")["templates"];
  std::vector<std::string> playerModels;
  for (const json& c : runners["PlayerRunner"]["components"])
    if (c["type"] == "Player") playerModels = c["players"].get<std::vector<std::string>>();
  ASSERT_FALSE(playerModels.empty());
  for (const char* t : {"AIRunner", "ChasedRunner"}) {
    const json& holder = runners[t]["children"][0];
    const json& placeholder = holder["children"][1];
    std::vector<std::string> models;
    for (const json& c : placeholder["components"])
      if (c["type"] == "EnemyChange") models = c["Enemies"].get<std::vector<std::string>>();
    ASSERT_FALSE(models.empty()) << t;
    for (const std::string& m : models) {
      EXPECT_EQ(std::find(playerModels.begin(), playerModels.end(), m), playerModels.end())
          << t << " may wear the player character " << m;
      ASSERT_TRUE(chars.contains(m)) << m;
      for (const std::string& p : playerModels)
        EXPECT_GT(glm::length(kitColour(chars[m]) - kitColour(chars[p])), 0.3f)
            << t << ": " << m << " wears nearly the colours of " << p;
    }
  }
}

// The race names the AI runners at setup, before the chased ones are switched on: those bring
// their names with them. Every runner in the race shows a name from the table.
TEST(RaceScene, EveryAIRunnerInTheRaceWearsANameFromTheTable) {
  const auto& table = game::GameManager::nameTable();
  for (int stage : {3, 10}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ContentWorld w(11);
    engine::prefs().setInt("LevelNo", stage);
    w.load(raceScene());
    for (int i = 0; i < 20; ++i) w.frame();  // past the placing of the chased runners (0.1 s)
    int named = 0;
    for (const char* group : {"Enemies", "ChasedEnemies"}) {
      engine::SceneObject* g = w.find(group);
      ASSERT_NE(g, nullptr);
      for (size_t i = 0; i < g->childCount(); ++i) {
        engine::SceneObject* runner = g->child(i);
        ASSERT_TRUE(runner->activeInHierarchy()) << runner->path();
        auto* name = w.find(runner->path() + "/Labels/Name")->get<engine::Text>();
        ASSERT_NE(name, nullptr) << runner->path();
        EXPECT_NE(std::find(table.begin(), table.end(), name->text), table.end())
            << runner->path() << " shows the name '" << name->text << "'";
        ++named;
      }
    }
    EXPECT_EQ(named, 9);  // six at the start line, three chased
  }
}

TEST(RaceScene, ShopRedressesTheRunnerForEveryCharacterAndTrail) {
  ContentWorld w(3);
  engine::prefs().setInt("UnlockedCH", 5);
  engine::prefs().setInt("UnlockedTr", 5);
  w.load(raceScene());
  w.frame();
  ASSERT_TRUE(w.press("Canvas/GamePanel/ShopButton"));
  auto* shop = w.world().findFirst<game::ShopManager>();
  auto* player = w.world().findFirst<game::Player>();
  ASSERT_TRUE(shop && player);
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(w.press("ShopPanel/ShopCanvas/OutfitsList/CharButton" + std::to_string(k)));
    w.press("ShopPanel/ShopCanvas/TrailTab");
    ASSERT_TRUE(w.press("ShopPanel/ShopCanvas/TrailsList/TrailButton" + std::to_string(5 - k)));
    w.press("ShopPanel/ShopCanvas/OutfitTab");
    w.frame();
    EXPECT_EQ(w.find("Player/ModelHolder")->child(1)->name(), "Character" + std::to_string(k));
    EXPECT_EQ(engine::prefs().getInt("Selectedbrec", -1), 5 - k);
    EXPECT_TRUE(wearsBracelet(player->lefthand) && wearsBracelet(player->righthand)) << "character " << k;
    EXPECT_TRUE(wearsBracelet(shop->lefthand) && wearsBracelet(shop->righthand)) << "figure " << k;
  }
  ASSERT_TRUE(w.press("ShopPanel/ShopCanvas/ShopCloseButton"));
  EXPECT_FALSE(w.active("ShopPanel"));
}

TEST(RaceScene, SidewaysControlsMoveThePlayersRunner) {
  ContentWorld w(1);
  w.load(raceScene());
  w.frame();
  ASSERT_TRUE(w.press("Canvas/GamePanel/PlayButton"));
  EXPECT_FALSE(w.active("Canvas/GamePanel/PlayButton")) << "the play control puts itself away";
  const float x0 = w.find("Player")->position().x;
  for (int i = 0; i < 20; ++i) {
    w.press("Canvas/GamePanel/LeftButton");
    w.frame();
  }
  const float x1 = w.find("Player")->position().x;
  EXPECT_LT(x1, x0 - 1);
  for (int i = 0; i < 20; ++i) {
    w.press("Canvas/GamePanel/RightButton");
    w.frame();
  }
  EXPECT_NEAR(w.find("Player")->position().x, x0, 0.3);
}
}  // namespace
}  // namespace contenttest
