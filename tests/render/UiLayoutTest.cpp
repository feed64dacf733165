// UI layout and clicks from widget state, headless (ImGui draws into a draw list, no GL).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/render/SceneGather.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Widgets.h"

namespace {
using namespace engine;

// Buttons bound to ParticleEffect.Play on "Probe": a click shows up as a play count.
const char* kUi = R"({"objects": [
  {"name": "Probe", "components": [{"type": "ParticleEffect"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "portraitReferenceSize": [720, 1280, 0]}], "children": [
    {"name": "Upright", "components": [
      {"type": "UIRect", "anchor": [0, 0, 0], "pos": [100, 100, 0], "portrait": true, "portraitAnchor": [0.5, 0, 0],
       "portraitPivot": [0.5, 0, 0], "portraitPos": [0, 40, 0], "portraitSize": [300, 80, 0]}]},
    {"name": "Corner", "components": [
      {"type": "UIRect", "anchor": [1, 0, 0], "pivot": [1, 0, 0], "pos": [-20, 20, 0], "size": [200, 100, 0]},
      {"type": "Image", "color": [1, 0.5, 0, 1]},
      {"type": "Button", "onClick": [{"target": "Probe", "component": "ParticleEffect", "method": "Play"}]}],
     "children": [{"name": "Caption", "components": [{"type": "UIRect", "size": [200, 100, 0]}, {"type": "Text", "text": "开始"}]}]},
    {"name": "Covered", "components": [
      {"type": "UIRect", "pos": [0, 0, 0], "size": [300, 100, 0]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Probe", "component": "ParticleEffect", "method": "Play"}]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "size": [400, 400, 0]}, {"type": "Image", "color": [0, 0, 0, 0.8]}]},
    {"name": "Faded", "components": [{"type": "CanvasGroup", "alpha": 0}, {"type": "UIRect", "anchor": [0, 1, 0], "pos": [100, -100, 0]},
                                     {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Probe", "component": "ParticleEffect", "method": "Play"}]}]},
    {"name": "Locked", "components": [{"type": "UIRect", "anchor": [0, 0, 0], "pos": [100, 100, 0]}, {"type": "Image"},
                                      {"type": "Button", "interactable": false, "onClick": [{"target": "Probe", "component": "ParticleEffect", "method": "Play"}]}]},
    {"name": "Bar", "components": [{"type": "UIRect", "anchor": [0.5, 1, 0], "pos": [0, -50, 0], "size": [400, 20, 0]},
                                   {"type": "Image", "filled": true, "fillAmount": 0.25}]}
  ]}]})";

struct UiFixture : ::testing::Test {
  World world;
  UiRenderer ui;
  ImGuiContext* ctx = nullptr;
  UiFixture() {
    game::registerAllTypes();
    game::registerPresentation();
    SceneLoader(world).loadSceneJson(kUi, "ui.json");
    world.frame(0.016f);
    ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in whatever folder the test runs from
    ui.fonts().wantScene(world);
    ui.fonts().build(FontAtlas::defaultFontPath(), 48);
    unsigned char* px;
    int w, h;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  ~UiFixture() override { ImGui::DestroyContext(ctx); }
  void draw(int w, int h) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(w), float(h));
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    DrawList none;
    ui.draw(world, none, *ImGui::GetBackgroundDrawList(), w, h, 0, {}, [](const CameraView&) {});
    ImGui::EndFrame();
  }
  int plays() { return world.find("Probe")->get<ParticleEffect>()->playCount(); }
  Vec4 rect(const char* path) {
    Vec4 r(0);
    EXPECT_TRUE(ui.rectOf(*world.findPath(path), r)) << path;
    return r;
  }
};

TEST_F(UiFixture, AnchorsScaleWithTheWindow) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 1000}}) {
    draw(w, h);
    const float k = std::min(w / 1280.f, h / 720.f);
    const Vec4 r = rect("Canvas/Corner");  // bottom-right corner, 20 reference pixels in
    EXPECT_NEAR(r.z, w - 20 * k, 0.01f) << w << "x" << h;
    EXPECT_NEAR(r.w, h - 20 * k, 0.01f);
    EXPECT_NEAR(r.z - r.x, 200 * k, 0.01f);
    // A child without its own placement offsets fills its parent's rectangle.
    const Vec4 c = rect("Canvas/Corner/Caption");
    EXPECT_NEAR(c.x, r.x, 0.01f);
    EXPECT_NEAR(c.y, r.y, 0.01f);
  }
}

TEST_F(UiFixture, AnUprightWindowUsesThePortraitReferenceAndPlacement) {
  // Landscape (and square): the landscape placement in the 1280x720 reference.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1000, 1000}}) {
    draw(w, h);
    const float k = std::min(w / 1280.f, h / 720.f);
    EXPECT_FALSE(ui.portrait());
    const Vec4 r = rect("Canvas/Upright");
    EXPECT_NEAR(r.x, 50 * k, 0.01f) << w << "x" << h;
    EXPECT_NEAR(r.z - r.x, 100 * k, 0.01f);
  }
  // Upright: the portrait placement in the 720x1280 reference, scaled to fit (a taller phone
  // gains height, not width); an element without its own portrait placement keeps its anchors.
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2340}}) {
    draw(w, h);
    const float k = std::min(w / 720.f, h / 1280.f);
    EXPECT_TRUE(ui.portrait());
    EXPECT_NEAR(ui.scale(), k, 1e-5f);
    const Vec4 r = rect("Canvas/Upright");
    EXPECT_NEAR(r.x, w * 0.5f - 150 * k, 0.01f) << w << "x" << h;
    EXPECT_NEAR(r.z, w * 0.5f + 150 * k, 0.01f);
    EXPECT_NEAR(r.w, h - 40 * k, 0.01f);
    const Vec4 c = rect("Canvas/Corner");
    EXPECT_NEAR(c.z, w - 20 * k, 0.01f);
    EXPECT_NEAR(c.w, h - 20 * k, 0.01f);
  }
}

TEST_F(UiFixture, ClicksReachOnlyTheTopmostLiveInteractableButton) {
  draw(1280, 720);
  const Vec4 corner = rect("Canvas/Corner");
  // A click on the caption text goes to the button it sits on.
  EXPECT_TRUE(ui.clickAt((corner.x + corner.z) / 2, (corner.y + corner.w) / 2));
  EXPECT_EQ(plays(), 1);
  EXPECT_FALSE(ui.clickAt(640, 360));  // under the panel drawn above it
  EXPECT_FALSE(ui.clickAt(100, 100));  // alpha 0 (the locked one is elsewhere)
  EXPECT_FALSE(ui.clickAt(100, 620));  // not interactable
  EXPECT_FALSE(ui.clickAt(5, 5));      // nothing there
  EXPECT_EQ(plays(), 1);
  // Once the panel hides, the button under it takes clicks.
  world.findPath("Canvas/Panel")->setActive(false);
  draw(1280, 720);
  EXPECT_TRUE(ui.clickAt(640 + 140, 360));
  EXPECT_EQ(plays(), 2);
}

TEST_F(UiFixture, FontHoldsTheGameTextsAndLearnsNewOnes) {
  ASSERT_NE(ui.fonts().font(), nullptr);
  ImFont* f = ui.fonts().font();
  EXPECT_NE(f->FindGlyphNoFallback(0x540D), nullptr);  // 名
  EXPECT_NE(f->FindGlyphNoFallback(0x53F7), nullptr);  // 号
  EXPECT_NE(f->FindGlyphNoFallback(0x5F00), nullptr);  // 开 from the scene's text
  EXPECT_EQ(f->FindGlyphNoFallback(0x9F99), nullptr);  // 龙 is in no text yet
  world.findPath("Canvas/Corner/Caption")->get<Text>()->text = "龙";
  draw(1280, 720);
  EXPECT_TRUE(ui.fonts().needsRebuild());
  ui.fonts().build(FontAtlas::defaultFontPath(), 48);
  EXPECT_NE(ui.fonts().font()->FindGlyphNoFallback(0x9F99), nullptr);
}

// The canvases the UI draws, found by the scene walk or by the UI's own walk of the scene: the
// same boxes in the same order either way, a canvas below a disabled one included, none below an
// inactive object; a box no longer drawn has no rectangle from an earlier frame.
TEST(UiCanvases, TheSceneWalkFindsWhatTheUiWalkFinds) {
  const char* scene = R"({"objects": [
    {"name": "Street", "children": [
      {"name": "Hud", "components": [{"type": "Canvas", "order": 2}], "children": [
        {"name": "HudBox", "components": [{"type": "UIRect", "size": [100, 50, 0]}, {"type": "Image", "color": [1, 0, 0, 1]}]}]}]},
    {"name": "Off", "components": [{"type": "Canvas", "enabled": false}], "children": [
      {"name": "OffBox", "components": [{"type": "UIRect", "size": [90, 40, 0]}, {"type": "Image"}]},
      {"name": "Inner", "components": [{"type": "Canvas", "order": 1}], "children": [
        {"name": "InnerBox", "components": [{"type": "UIRect", "pos": [200, 0, 0], "size": [80, 30, 0]}, {"type": "Image", "color": [0, 1, 0, 1]}]}]}]},
    {"name": "Asleep", "active": false, "children": [
      {"name": "Dream", "components": [{"type": "Canvas"}], "children": [
        {"name": "DreamBox", "components": [{"type": "UIRect", "size": [70, 20, 0]}, {"type": "Image"}]}]}]},
    {"name": "Front", "components": [{"type": "Canvas", "order": 1}], "children": [
      {"name": "FrontBox", "components": [{"type": "UIRect", "pos": [0, 300, 0], "size": [60, 60, 0]}, {"type": "Image", "color": [0, 0, 1, 1]}]}]}
  ]})";
  game::registerAllTypes();
  World world;
  SceneLoader(world).loadSceneJson(scene, "canvases.json");
  world.frame(0.016f);
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  UiRenderer ui;
  ui.fonts().wantScene(world);
  ui.fonts().build(FontAtlas::defaultFontPath(), 48);
  unsigned char* px;
  int tw, th;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
  auto draw = [&](bool walked) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    ImGui::NewFrame();
    DrawList list;
    if (walked) SceneGather().gather(world, 0.016f, list);
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    ui.draw(world, list, dl, 1280, 720, 0, {}, [](const CameraView&) {});
    std::vector<ImDrawVert> v(dl.VtxBuffer.begin(), dl.VtxBuffer.end());
    ImGui::EndFrame();
    return v;
  };
  auto drawn = [&](const char* path) {
    Vec4 r;
    return ui.rectOf(*world.findPath(path), r);
  };
  const std::vector<ImDrawVert> own = draw(false);
  const std::vector<ImDrawVert> walked = draw(true);
  ASSERT_EQ(own.size(), walked.size());
  EXPECT_EQ(std::memcmp(own.data(), walked.data(), own.size() * sizeof(ImDrawVert)), 0) << "the same boxes in the same order";
  for (const char* path : {"Street/Hud/HudBox", "Off/Inner/InnerBox", "Front/FrontBox"}) EXPECT_TRUE(drawn(path)) << path;
  for (const char* path : {"Off/OffBox", "Asleep/Dream/DreamBox"}) EXPECT_FALSE(drawn(path)) << path;

  world.findPath("Street/Hud")->setActive(false);
  draw(true);
  EXPECT_FALSE(drawn("Street/Hud/HudBox")) << "a rectangle left from the frame before";
  EXPECT_TRUE(drawn("Front/FrontBox"));
  ImGui::DestroyContext(ctx);
}
}  // namespace
