// The race scene's screens as laid out at the reference size (1280x720): the end panel's rows keep
// apart for a win, a win that opens the chest and a loss, at place 10 too (where the word after the
// place and the label above it move 40 to the right); the loot panel and the shop cover the screen
// under them, frame their figure camera's viewport exactly and keep every control out of it; the
// figure cameras look at the figures' faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "ContentWorld.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/Visuals.h"
#include "platform/ui/Widgets.h"

namespace contenttest {
namespace {
using engine::SceneObject;

constexpr float kW = 1280, kH = 720;

struct Box {
  float x0, y0, x1, y1;  // reference pixels from the bottom left
  bool overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
  bool insideWindow() const { return x0 >= 0 && y0 >= 0 && x1 <= kW && y1 <= kH; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

/// Where the renderer places `o` at the reference size: a canvas is the window; an object without
/// a UIRect fills its parent's rectangle.
Box layout(SceneObject* o, float shiftX = 0) {
  if (!o || o->get<engine::Canvas>()) return {0, 0, kW, kH};
  const Box p = layout(o->parent());
  const auto* r = o->get<engine::UIRect>();
  if (!r) return p;
  const float px = p.x0 + r->anchor.x * (p.x1 - p.x0) + r->pos.x + shiftX;
  const float py = p.y0 + r->anchor.y * (p.y1 - p.y0) + r->pos.y;
  const float x0 = px - r->pivot.x * r->size.x, y0 = py - r->pivot.y * r->size.y;
  return {x0, y0, x0 + r->size.x, y0 + r->size.y};
}

Box viewportBox(SceneObject* camera) {
  const engine::Vec3 v = camera->get<engine::Camera>()->viewport;
  return {v.x * kW, v.y * kH, (v.x + v.z) * kW, (v.y + v.z) * kH};
}

struct RaceSceneLayout : ::testing::Test {
  ContentWorld w{1};
  RaceSceneLayout() {
    w.load(raceScene());
    w.frame();
  }
  SceneObject* at(const std::string& path) {
    SceneObject* o = w.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  /// Every pair of the named widgets is apart and inside the window; a text's box is at least as
  /// tall as its font, so apart boxes mean apart lines.
  void expectApart(const std::vector<std::string>& paths, const std::vector<std::string>& shifted, float shift) {
    std::vector<Box> boxes;
    for (const std::string& p : paths) {
      SceneObject* o = at(p);
      if (!o) return;
      const bool moves = std::find(shifted.begin(), shifted.end(), p) != shifted.end();
      boxes.push_back(layout(o, moves ? shift : 0));
      EXPECT_TRUE(boxes.back().insideWindow()) << p << " " << boxes.back();
      if (const auto* t = o->get<engine::Text>()) {
        EXPECT_GE(boxes.back().y1 - boxes.back().y0, t->fontSize) << p;
      }
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << paths[i] << " " << boxes[i] << " overlaps " << paths[j] << " "
                                                  << boxes[j] << " (shift " << shift << ")";
  }
  /// The frame surrounds the viewport by the same border on every side; no other widget of the
  /// canvas (the backdrop aside) reaches into the frame.
  void expectFramedViewport(const std::string& canvas, const std::string& camera) {
    SceneObject* c = at(canvas);
    SceneObject* frame = at(canvas + "/FigureFrame");
    SceneObject* cam = at(camera);
    if (!c || !frame || !cam) return;
    const Box f = layout(frame), v = viewportBox(cam);
    const float border = v.x0 - f.x0;
    EXPECT_GT(border, 0);
    EXPECT_NEAR(f.x1 - v.x1, border, 0.01f);
    EXPECT_NEAR(v.y0 - f.y0, border, 0.01f);
    EXPECT_NEAR(f.y1 - v.y1, border, 0.01f);
    std::vector<SceneObject*> stack(c->children().begin(), c->children().end());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (o == frame || o->name() == "Background") continue;
      if (o->get<engine::UIRect>() && (o->get<engine::Image>() || o->get<engine::Text>())) {
        EXPECT_FALSE(layout(o).overlaps(f)) << o->path() << " " << layout(o) << " reaches into the figure frame " << f;
      }
      for (SceneObject* k : o->children()) stack.push_back(k);
    }
  }
  /// A full-window, fully opaque picture drawn first on the canvas.
  void expectOpaqueBackdrop(const std::string& canvas) {
    SceneObject* c = at(canvas);
    if (!c) return;
    ASSERT_GT(c->childCount(), 0u);
    SceneObject* back = c->child(0);
    EXPECT_EQ(back->name(), "Background");
    EXPECT_EQ(back->get<engine::UIRect>(), nullptr) << "fills the window";
    ASSERT_NE(back->get<engine::Image>(), nullptr);
    EXPECT_EQ(back->get<engine::Image>()->color.w, 1.f);
    EXPECT_GT(c->get<engine::Canvas>()->order, at("Canvas")->get<engine::Canvas>()->order);
  }
};

TEST_F(RaceSceneLayout, EndPanelRowsKeepApartForEveryOutcomeAndPlace) {
  const std::string ep = "Canvas/EndPanel/", wp = ep + "WinPanel/", lp = ep + "LosePanel/";
  const std::vector<std::string> place = {ep + "StageLine", ep + "FinalPlace", ep + "FinalPosition", ep + "FinalTh",
                                          ep + "AdButton"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), place.begin(), place.end());
    return more;
  };
  const std::vector<std::string> keys = {wp + "KeysRow/Key0/Glow", wp + "KeysRow/Key1/Glow", wp + "KeysRow/Key2/Glow"};
  auto withKeys = [&](std::vector<std::string> more) {
    more.insert(more.end(), keys.begin(), keys.end());
    return with(more);
  };
  const std::vector<std::vector<std::string>> outcomes = {
      withKeys({wp + "WinTitle", wp + "Chest", wp + "InstantLoot", wp + "Continue"}),
      withKeys({wp + "WinTitle", wp + "Chest/Open", wp + "Loot"}),  // the third key opens the chest
      with({lp + "LoseTitle", lp + "LoseHint", lp + "RestartButton"}),
  };
  const std::vector<std::string> shifted = {ep + "FinalTh", ep + "FinalPlace"};
  for (const auto& widgets : outcomes)
    for (float shift : {0.f, 40.f}) expectApart(widgets, shifted, shift);
  // The place ends left of the centre and its word starts right of it: a second digit grows away
  // from the word.
  EXPECT_EQ(at(ep + "FinalPosition")->get<engine::Text>()->align, "right");
  EXPECT_EQ(at(ep + "FinalTh")->get<engine::Text>()->align, "left");
}

TEST_F(RaceSceneLayout, LootPanelAndShopAreScreensOfTheirOwnWithFramedFigures) {
  expectOpaqueBackdrop("LootPanel/LootCanvas");
  expectOpaqueBackdrop("ShopPanel/ShopCanvas");
  expectFramedViewport("LootPanel/LootCanvas", "LootPanel/LootCamera");
  expectFramedViewport("ShopPanel/ShopCanvas", "ShopPanel/ShopCamera");
}

TEST_F(RaceSceneLayout, FigureCamerasSeeTheFiguresFaces) {
  for (auto [camera, row] : {std::pair{"ShopPanel/ShopCamera", "ShopPanel/ShopFigures"},
                             std::pair{"LootPanel/LootCamera", "LootPanel/LootFigures"}}) {
    SceneObject* cam = at(camera);
    SceneObject* figures = at(row);
    if (!cam || !figures) continue;
    for (SceneObject* f : figures->children()) {
      if (f->name().rfind("Figure", 0) != 0) continue;
      // The figure stands in front of the camera and faces it.
      engine::Vec3 toFigure = f->position() - cam->position();
      toFigure.x = 0;  // the camera slides along the row to each figure
      EXPECT_GT(glm::dot(toFigure, cam->forward()), 0.f) << f->path();
      EXPECT_LT(glm::dot(f->forward(), cam->forward()), -0.9f) << f->path() << " shows its back to " << camera;
    }
  }
}
}  // namespace
}  // namespace contenttest
