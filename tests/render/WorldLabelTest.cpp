// World-space labels over runners, headless: the scene walk finds the followed runner's box, the
// UI keeps every other runner's label off it, and a blank text is never drawn.
#include <gtest/gtest.h>
#include <imgui.h>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
#include "platform/render/SceneGather.h"
#include "platform/render/UiRenderer.h"

namespace {
using namespace engine;

// The camera behind and above the followed runner, as in a race; a rival a metre ahead of it,
// whose labels fall on the runner's head and marker; rivals beside with a name and a blank one.
const char* kScene = R"({"objects": [
  {"name": "Cam", "position": [0, 4.5, -7.5], "rotation": [14, 0, 0], "components": [{"type": "Camera", "fieldOfView": 62}]},
  {"name": "Runner", "position": [0, 1, 0], "components": [{"type": "Shape", "mesh": "box", "size": [0.6, 1.8, 0.4]}],
   "children": [{"name": "Arrow", "position": [0, 1.75, 0], "components": [{"type": "Shape", "mesh": "box", "size": [0.22, 0.22, 0.07]}]}]},
  {"name": "Ahead", "position": [0, 1, 1], "components": [{"type": "Shape", "mesh": "box", "size": [0.6, 1.8, 0.4]}],
   "children": [{"name": "Labels", "position": [0, 1.6, 0], "children": [
     {"name": "Place", "position": [0, 0.32, 0], "components": [{"type": "Text", "text": "2 号", "fontSize": 22}]},
     {"name": "Name", "components": [{"type": "Text", "text": "ALEX", "fontSize": 18}]}]}]},
  {"name": "Beside", "position": [3, 1, 4], "children": [{"name": "Labels", "position": [0, 1.6, 0], "children": [
     {"name": "Name", "components": [{"type": "Text", "text": "LUCY", "fontSize": 18}]}]}]},
  {"name": "Blank", "position": [-3, 1, 4], "children": [{"name": "Labels", "position": [0, 1.6, 0], "children": [
     {"name": "Place", "position": [0, 0.32, 0], "components": [{"type": "Text", "text": "", "fontSize": 22}]},
     {"name": "Name", "components": [{"type": "Text", "text": "  ", "fontSize": 18}]}]}]}
]})";

struct LabelFixture : ::testing::Test {
  World world;
  UiRenderer ui;
  SceneGather gather;
  DrawList list;
  ImGuiContext* ctx = nullptr;
  explicit LabelFixture(const char* scene = kScene) {
    game::registerAllTypes();
    game::registerPresentation();
    SceneLoader(world).loadSceneJson(scene, "labels.json");
    world.frame(0.016f);
    ctx = ImGui::CreateContext();
    ui.fonts().wantScene(world);
    ui.fonts().build(FontAtlas::defaultFontPath(), 48);
    unsigned char* px;
    int w, h;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  ~LabelFixture() override {
    ImGui::DestroyContext(ctx);
    game::registerPresentation();  // the outline as the game sets it
  }
  void draw() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    gather.gather(world, 1.f / 60, list);
    ui.draw(world, list, *ImGui::GetBackgroundDrawList(), 1280, 720, 0, {}, [](const CameraView&) {});
    ImGui::EndFrame();
  }
  const UiRenderer::ShownLabel* shown(const std::string& line) const {
    for (const auto& s : ui.labelsShown())
      for (const std::string& l : s.lines)
        if (l == line) return &s;
    return nullptr;
  }
  // The followed runner's box on the screen, from the scene walk's bounds.
  Vec4 runnerOnScreen() const {
    EXPECT_EQ(list.keepClear.size(), 1u);
    const Mat4 vp = list.cameras.at(0).viewProj(1280.f / 720);
    Vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
    const Aabb& a = list.keepClear.at(0);
    for (int k = 0; k < 8; ++k) {
      const Vec4 c = vp * Vec4((k & 1) ? a.hi.x : a.lo.x, (k & 2) ? a.hi.y : a.lo.y, (k & 4) ? a.hi.z : a.lo.z, 1);
      const float x = (c.x / c.w * 0.5f + 0.5f) * 1280, y = (0.5f - c.y / c.w * 0.5f) * 720;
      r = Vec4(std::min(r.x, x), std::min(r.y, y), std::max(r.z, x), std::max(r.w, y));
    }
    return r;
  }
};

TEST_F(LabelFixture, TheFollowedRunnerKeepsItsSpotUnderARivalsLabel) {
  // Nothing followed: the rival's labels sit where they hang, over the runner's head.
  presentation().setOutline("", Vec3(1), 0);
  draw();
  ASSERT_TRUE(list.keepClear.empty());
  const UiRenderer::ShownLabel* free = shown("ALEX");
  ASSERT_NE(free, nullptr);
  const float freeTop = free->y0, freeBottom = free->y1;

  presentation().setOutline("Runner", Vec3(0, 1, 1), 3);
  draw();
  const Aabb& box = list.keepClear.at(0);
  EXPECT_NEAR(box.lo.y, 0.1f, 1e-3f);  // the body's foot
  EXPECT_NEAR(box.hi.y, 2.86f, 1e-3f);  // the marker's top
  const Vec4 runner = runnerOnScreen();
  ASSERT_LT(freeTop, runner.w);
  ASSERT_GT(freeBottom, runner.y) << "the fixture's rival must hang over the runner";
  const UiRenderer::ShownLabel* ahead = shown("ALEX");
  ASSERT_NE(ahead, nullptr);
  EXPECT_EQ(ahead->lines, (std::vector<std::string>{"2 号", "ALEX"}));
  if (ahead->stacked) {
    EXPECT_LE(ahead->y1, runner.y) << "stacked above the runner's box";
    EXPECT_LT(ahead->y0, freeTop);
  } else {
    EXPECT_LT(ahead->alpha, 0.3f) << "no room above: drawn faded";
  }
  // A rival beside it is not in the way and stays where it hangs.
  const UiRenderer::ShownLabel* beside = shown("LUCY");
  ASSERT_NE(beside, nullptr);
  EXPECT_TRUE(beside->stacked);
  EXPECT_GT(beside->x0, runner.z);
}

TEST_F(LabelFixture, ABlankLabelIsNeverDrawn) {
  draw();
  for (const auto& s : ui.labelsShown()) {
    ASSERT_FALSE(s.lines.empty());
    for (const std::string& l : s.lines) EXPECT_NE(l.find_first_not_of(' '), std::string::npos) << "'" << l << "'";
  }
  EXPECT_EQ(ui.labelsShown().size(), 2u);  // the rival ahead and the one beside; the blank rival shows nothing
}

// Runners straight ahead of a level camera at growing distances, spread sideways so that no two
// labels meet; each label is its runner's name, 18 px at arm's length.
const char* kFarScene = R"({"objects": [
  {"name": "Cam", "position": [0, 2, 0], "components": [{"type": "Camera", "fieldOfView": 62}]},
  {"name": "R8", "position": [-2, 0, 8], "children": [{"name": "Labels", "position": [0, 2.4, 0], "children": [
     {"name": "Name", "components": [{"type": "Text", "text": "AT8", "fontSize": 18}]}]}]},
  {"name": "R22", "position": [3, 0, 22], "children": [{"name": "Labels", "position": [0, 2.4, 0], "children": [
     {"name": "Name", "components": [{"type": "Text", "text": "AT22", "fontSize": 18}]}]}]},
  {"name": "R40", "position": [-9, 0, 40], "children": [{"name": "Labels", "position": [0, 2.4, 0], "children": [
     {"name": "Name", "components": [{"type": "Text", "text": "AT40", "fontSize": 18}]}]}]},
  {"name": "R70", "position": [12, 0, 70], "children": [{"name": "Labels", "position": [0, 2.4, 0], "children": [
     {"name": "Name", "components": [{"type": "Text", "text": "AT70", "fontSize": 18}]}]}]}
]})";

struct FarLabelFixture : LabelFixture {
  FarLabelFixture() : LabelFixture(kFarScene) {}
};

TEST_F(FarLabelFixture, FarLabelsKeepAReadableSizeThenFadeOut) {
  draw();
  struct Case {
    const char* name;
    bool shown;
    bool faded;  // drawn, but fading out
  };
  // A label is never drawn smaller than a readable size: far off it fades out and goes instead.
  for (const Case& c : {Case{"AT8", true, false}, Case{"AT22", true, false}, Case{"AT40", true, true},
                        Case{"AT70", false, false}}) {
    SCOPED_TRACE(c.name);
    const UiRenderer::ShownLabel* l = shown(c.name);
    if (!c.shown) {
      EXPECT_EQ(l, nullptr);
      continue;
    }
    ASSERT_NE(l, nullptr);
    EXPECT_GE(l->y1 - l->y0, 14.f) << "text this small can't be read";
    if (c.faded) {
      EXPECT_GT(l->alpha, 0.05f);
      EXPECT_LT(l->alpha, 0.9f);
    } else {
      EXPECT_FLOAT_EQ(l->alpha, 1.f);
    }
  }
}
}  // namespace
