// What the player can reach before and during a race in the real race scene: the shop is offered
// only before the start (the start control puts its button away), a key cannot start the race
// under the open shop, and the first race's hint speaks of the input the player uses. Headless:
// ImGui draws into a draw list, no GL.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "content/ContentWorld.h"
#include "platform/core/Input.h"
#include "platform/ui/Widgets.h"
#include "render/HeadlessUi.h"

namespace {
using namespace engine;
using contenttest::ContentWorld;

const char* kPlay = "Canvas/GamePanel/PlayButton";
const char* kShop = "Canvas/GamePanel/ShopButton";
const char* kShopClose = "ShopPanel/ShopCanvas/ShopCloseButton";

class BetweenRaces : public ::testing::Test, protected rendertest::HeadlessUi {
 protected:
  ContentWorld w{1};

  ~BetweenRaces() override { Input::setTouchInput(false); }
  void draw(int width, int height) { layOut(w.world(), width, height); }
  void draw(ContentWorld& cw, int width, int height) { layOut(cw.world(), width, height); }
  Button* button(const char* path) {
    SceneObject* o = w.find(path);
    return o ? o->get<Button>() : nullptr;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame();
  }
};

TEST_F(BetweenRaces, TheShopIsOfferedOnlyBeforeTheStart) {
  engine::prefs().setInt("LevelNo", 3);
  w.load(contenttest::raceScene());
  frames(3);
  for (auto [width, height] : {std::pair{1280, 720}, std::pair{390, 844}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    draw(width, height);
    ASSERT_TRUE(button(kShop) && button(kPlay));
    EXPECT_FALSE(ui.covered(*button(kShop)));
    EXPECT_FALSE(ui.covered(*button(kPlay)));

    // The open shop covers the start control: a click or a key there does not reach it.
    ASSERT_TRUE(w.press(kShop));
    frames(2);
    draw(width, height);
    ASSERT_TRUE(w.active("ShopPanel"));
    EXPECT_TRUE(ui.covered(*button(kPlay))) << "the start control can be reached under the open shop";
    Vec4 r;
    ASSERT_TRUE(ui.rectOf(button(kPlay)->object(), r));
    EXPECT_NE(ui.buttonAt((r.x + r.z) / 2, (r.y + r.w) / 2), button(kPlay));
    ASSERT_TRUE(w.press(kShopClose));
    frames(2);
    draw(width, height);
    EXPECT_FALSE(ui.covered(*button(kPlay)));
  }

  // Once the race runs, the shop's button is gone: not drawn, not clickable, the shop stays shut.
  ASSERT_TRUE(w.press(kPlay));
  frames(30);
  draw(390, 844);
  EXPECT_FALSE(w.active(kShop));
  Vec4 r;
  EXPECT_FALSE(ui.rectOf(*w.find(kShop), r)) << "the shop's button is drawn during the race";
  EXPECT_FALSE(button(kShop)->click());
  frames(2);
  EXPECT_FALSE(w.active("ShopPanel"));
  EXPECT_TRUE(w.active("Canvas/GamePanel/LeftButton")) << "the race's own controls stay";
}

TEST_F(BetweenRaces, TheFirstRacesHintSpeaksOfTheInputThePlayerUses) {
  struct Case {
    bool touch;
    const char* said;
  };
  for (const Case& c : {Case{false, "点击箭头或按方向键，左右移动"}, Case{true, "点击箭头，左右移动"}}) {
    SCOPED_TRACE(c.touch ? "touch" : "keys and mouse");
    ContentWorld cw(1);
    engine::prefs().setInt("LevelNo", 1);
    cw.load(contenttest::raceScene());
    for (int i = 0; i < 3; ++i) cw.frame();
    Input::setTouchInput(c.touch);
    ASSERT_TRUE(cw.press(kPlay));
    for (int i = 0; i < 10; ++i) cw.frame();
    draw(cw, 390, 844);
    ASSERT_TRUE(cw.active("Canvas/GamePanel/SteerHint/Box")) << "the hint shows once the race has started";
    SceneObject* o = cw.find("Canvas/GamePanel/SteerHint/Box/HintText");
    ASSERT_NE(o, nullptr);
    const Text* t = o->get<Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->shown(), c.said);
    if (c.touch) {
      EXPECT_EQ(t->shown().find("键"), std::string::npos) << "a phone has no keys to press";
    }
  }
}
}  // namespace
