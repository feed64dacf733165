#pragma once
// The screen UI laid out without a window: an ImGui context with the default font, and frames
// drawn into its background draw list (no GL).
#include <imgui.h>

#include "platform/core/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/UiRenderer.h"

namespace rendertest {
class HeadlessUi {
 protected:
  engine::UiRenderer ui;
  ImGuiContext* ctx = nullptr;

  HeadlessUi() {
    ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    unsigned char* px;
    int tw, th;
    ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &tw, &th);
  }
  ~HeadlessUi() { ImGui::DestroyContext(ctx); }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  /// One frame of `world`'s screen UI in a window of width x height.
  void layOut(engine::World& world, int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DeltaTime = 1.f / 60;
    ImGui::NewFrame();
    engine::DrawList none;
    ui.draw(world, none, *ImGui::GetBackgroundDrawList(), width, height, 0, {}, [](const engine::CameraView&) {});
    ImGui::EndFrame();
  }
};
}  // namespace rendertest
