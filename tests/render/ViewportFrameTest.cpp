// A viewport camera and the UI frame drawn around it: a frame anchored at the viewport's centre and
// sized size x 1280 by size x 720 reference pixels covers the camera's pixels exactly at any window
// shape (the shop and loot figure frames rely on it).
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "GameTypes.h"
#include "presentation/Presentation.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"

namespace {
using namespace engine;

TEST(ViewportFrame, CameraPixelsMatchAFrameAnchoredAtTheViewportCentre) {
  const Vec3 vp(0.03f, 0.18f, 0.46f);
  const float ax = vp.x + vp.z / 2, ay = vp.y + vp.z / 2;
  const std::string scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Frame", "components": [{"type": "UIRect", "anchor": [)" + std::to_string(ax) + ", " + std::to_string(ay) +
                            R"(, 0], "size": [)" + std::to_string(vp.z * 1280) + ", " + std::to_string(vp.z * 720) +
                            R"(, 0]}, {"type": "Image"}]}]}]})";
  game::registerAllTypes();
  game::registerPresentation();
  World world;
  SceneLoader(world).loadSceneJson(scene, "frame.json");
  world.frame(0.016f);
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in whatever folder the test runs from
  unsigned char* px;
  int tw, th;
  ImGui::GetIO().Fonts->AddFontDefault();
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
  UiRenderer ui;
  CameraView cam;
  cam.viewport = vp;
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 720}, std::pair{1280, 560},
                      std::pair{2560, 1080}, std::pair{800, 800}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(w), float(h));
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    DrawList none;
    ui.draw(world, none, *ImGui::GetBackgroundDrawList(), w, h, 0, {}, [](const CameraView&) {});
    ImGui::EndFrame();
    Vec4 r(0);  // x0, y0 (from the top), x1, y1
    ASSERT_TRUE(ui.rectOf(*world.findPath("Canvas/Frame"), r));
    int x, y, cw, ch;  // y from the bottom
    SceneRenderer::cameraRect(cam, w, h, x, y, cw, ch);
    EXPECT_NEAR(x, r.x, 1.f);
    EXPECT_NEAR(x + cw, r.z, 1.f);
    EXPECT_NEAR(h - (y + ch), r.y, 1.f);
    EXPECT_NEAR(h - y, r.w, 1.f);
    if (w * 9 == h * 16) {  // in a 16:9 window the rectangle is size x the window
      EXPECT_NEAR(cw, vp.z * w, 1.f);
      EXPECT_NEAR(ch, vp.z * h, 1.f);
    }
  }
  ImGui::DestroyContext(ctx);
}
}  // namespace
