// What the player meets before and during a race in the real race scene: the first race's hint
// speaks of the input the player uses. Headless: ImGui draws into a draw list, no GL.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "content/ContentWorld.h"
#include "platform/core/Input.h"
#include "platform/render/DrawList.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Widgets.h"

namespace {
using namespace engine;
using contenttest::ContentWorld;

const char* kPlay = "Canvas/GamePanel/PlayButton";

class BetweenRaces : public ::testing::Test {
 protected:
  ContentWorld w{1};
  UiRenderer ui;
  ImGuiContext* ctx = nullptr;

  BetweenRaces() {
    ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    unsigned char* px;
    int tw, th;
    ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
  }
  ~BetweenRaces() override {
    ImGui::DestroyContext(ctx);
    Input::setTouchInput(false);
  }
  void draw(int width, int height) { draw(w, width, height); }
  void draw(ContentWorld& cw, int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    DrawList none;
    ui.draw(cw.world(), none, *ImGui::GetBackgroundDrawList(), width, height, 0, {}, [](const CameraView&) {});
    ImGui::EndFrame();
  }
  Button* button(const char* path) {
    SceneObject* o = w.find(path);
    return o ? o->get<Button>() : nullptr;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame();
  }
};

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
    if (c.touch) EXPECT_EQ(t->shown().find("键"), std::string::npos) << "a phone has no keys to press";
  }
}
}  // namespace
