// The race scene's screens as the renderer lays them out in real window shapes, phones held
// upright included: a race played to its end (a win that opens the chest, then a loss) and the
// loot panel and the shop opened from it, each screen's buttons measured in every window shape;
// at the finish moment the player's runner, seen through the main camera as the renderer projects
// it, stands whole in view and clear of the end panel. Headless: ImGui draws into a draw list, no GL.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "content/ContentWorld.h"
#include "platform/gfx/Visuals.h"
#include "platform/render/HudControls.h"
#include "platform/ui/Widgets.h"
#include "render/HeadlessUi.h"

namespace {
using namespace engine;
using contenttest::ContentWorld;

struct Box {
  std::string what;
  float x0, y0, x1, y1;  // window pixels, y down
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
  bool overlaps(const Box& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.what << " [" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

struct Shape {
  int w, h;
  bool upright() const { return h > w; }
};
// Landscape desktop windows, and phones upright: 9:16, a tall 19.5:9 and a small logical one.
const Shape kShapes[] = {{1280, 720}, {1920, 1080}, {720, 1280}, {1080, 2340}, {390, 844}};

class ScreenLayout : public ::testing::Test, protected rendertest::HeadlessUi {
 protected:
  ContentWorld w{1};

  void draw(const Shape& s) { layOut(w.world(), s.w, s.h); }
  Box rect(const std::string& path) {
    Vec4 r(0);
    SceneObject* o = w.find(path);
    EXPECT_TRUE(o && ui.rectOf(*o, r)) << path << " was not laid out";
    return {path, r.x, r.y, r.z, r.w};
  }
  /// The live buttons under `prefix` as the last draw placed them.
  std::vector<Box> buttons(const std::string& prefix) {
    std::vector<Box> out;
    w.world().forEachObject([&](SceneObject& o) {
      auto* b = o.get<Button>();
      Vec4 r;
      if (b && b->isLive() && o.path().rfind(prefix, 0) == 0 && ui.rectOf(o, r)) out.push_back({o.path(), r.x, r.y, r.z, r.w});
    });
    return out;
  }
  /// The window's own pause and sound buttons, placed clear of the UI's buttons as the window does.
  std::vector<Box> hud(const Shape& s) {
    HudControls h;
    h.avoid(ui.buttonRects());
    h.layout(float(s.w), float(s.h));
    const auto st = h.state();
    std::vector<Box> out;
    for (const char* n : {"pause", "mute"})
      out.push_back({n, st[n][0].get<float>(), st[n][1].get<float>(), st[n][2].get<float>(), st[n][3].get<float>()});
    return out;
  }

  /// A screen in every window shape: its backdrop covers the window; its buttons (at least
  /// `atLeast` of them) lie inside it, fingertip-sized, apart from each other and from the window's
  /// own controls; then the screen's own checks.
  template <class Extra>
  void screen(const char* name, const std::string& backdrop, const std::string& prefix, size_t atLeast, Extra extra) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      draw(s);
      const Box back = rect(backdrop);
      EXPECT_TRUE(back.x0 <= 0 && back.y0 <= 0 && back.x1 >= s.w && back.y1 >= s.h) << back;
      std::vector<Box> bs = buttons(prefix);
      EXPECT_GE(bs.size(), atLeast);
      const float tip = 0.07f * std::min(s.w, s.h);  // about 6 mm on a phone
      for (const Box& b : bs) {
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= s.w && b.y1 <= s.h) << b << " leaves the window";
        EXPECT_GE(std::min(b.w(), b.h()), tip) << b << " is smaller than a fingertip";
      }
      const std::vector<Box> own = hud(s);
      std::vector<Box> all = bs;
      all.insert(all.end(), own.begin(), own.end());
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(all[i].overlaps(all[j])) << all[i] << " overlaps " << all[j];
      extra(s, bs);
    }
  }
  /// Upright, the big buttons of an end panel span most of the width in the lower part of the
  /// screen, where the thumbs are.
  void expectThumbRow(const Shape& s, const std::vector<Box>& bs) {
    if (!s.upright()) return;
    int big = 0;
    for (const Box& b : bs) {
      if (b.what.find("AdButton") != std::string::npos) continue;
      ++big;
      EXPECT_GE(b.w(), 0.7f * s.w) << b;
      EXPECT_GE(b.y0, 0.6f * s.h) << b << " is out of thumb reach";
    }
    EXPECT_GT(big, 0);
  }
  /// The finish moment once the camera has glided: the player's runner (head to feet, both sides)
  /// and the markers over it project inside the window and onto none of the end panel's pictures,
  /// texts and buttons.
  /// The main camera's view as the renderer takes it.
  CameraView mainView() {
    SceneObject* cam = w.find("CameraRig/Main Camera");
    CameraView v;
    if (!cam) return v;
    const auto* c = cam->get<Camera>();
    v.position = cam->position();
    v.rotation = cam->rotation();
    v.fov = c->fieldOfView;
    v.portraitFov = c->portraitFieldOfView;
    v.portraitTilt = c->portraitTilt;
    v.nearPlane = c->nearPlane;
    v.farPlane = c->farPlane;
    return v;
  }
  /// Window pixel (x, y down) of a world point, and whether it lies in front of the camera.
  static bool project(const Mat4& vp, const Shape& s, const Vec3& at, float& x, float& y) {
    const Vec4 clip = vp * Vec4(at, 1);
    x = (clip.x / clip.w + 1) / 2 * s.w, y = (1 - clip.y / clip.w) / 2 * s.h;
    return clip.w > 0;
  }
  void expectRunnerInView(const Shape& s) {
    SceneObject* player = w.find("Player");
    ASSERT_TRUE(w.find("CameraRig/Main Camera") && player);
    const Mat4 vp = mainView().viewProj(float(s.w) / float(s.h));
    // Where the runner and its markers are drawn: one caught in the air is shown on the ground.
    const PoseHold* hold = player->get<PoseHold>();
    const Vec3 drawn = hold ? hold->offset : Vec3(0);
    const Vec3 p = player->position() + drawn;
    std::vector<std::pair<std::string, Vec3>> points = {
        {"head", p + Vec3(0, 1, 0)}, {"feet", p - Vec3(0, 1, 0)}, {"left side", p - Vec3(0.4f, 0, 0)},
        {"right side", p + Vec3(0.4f, 0, 0)}};
    for (const char* m : {"Player/YouMarker/Arrow", "Player/ModelHolder/FirstPlaceMarker"})
      if (w.active(m)) points.push_back({m, w.find(m)->position() + drawn + Vec3(0, 0.15f, 0)});
    std::vector<Box> panel;
    w.world().forEachObject([&](SceneObject& o) {
      Vec4 r;
      if (o.path().rfind("Canvas/EndPanel/", 0) == 0 && o.activeInHierarchy() && o.get<UIRect>() &&
          (o.get<Image>() || o.get<Text>()) && ui.rectOf(o, r))
        panel.push_back({o.path(), r.x, r.y, r.z, r.w});
    });
    EXPECT_GT(panel.size(), 4u);
    for (const auto& [what, at] : points) {
      float x, y;
      ASSERT_TRUE(project(vp, s, at, x, y)) << what << " is behind the camera";
      EXPECT_TRUE(x > 0 && x < s.w && y > 0 && y < s.h) << what << " at " << x << ", " << y << " is out of view";
      for (const Box& b : panel)
        EXPECT_FALSE(x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1) << what << " at " << x << ", " << y << " is under " << b;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame();
  }
  bool runUntil(const std::string& path, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (w.active(path)) return true;
      w.frame();
    }
    return w.active(path);
  }
};

TEST_F(ScreenLayout, RaceEndLootAndShopFitEveryWindowShape) {
  engine::prefs().setInt("Keys", 2);  // this win brings the third key: the chest opens
  w.load(contenttest::raceScene());
  frames(2);
  auto raceScreen = [&](bool started) {
    screen(started ? "race" : "start", "Canvas", "Canvas/GamePanel/", started ? 2 : 4, [&](const Shape& s, const std::vector<Box>&) {
      const Box l = rect("Canvas/GamePanel/LeftButton"), r = rect("Canvas/GamePanel/RightButton");
      // The arrows in the bottom corners, one each side, thumb-sized upright.
      EXPECT_GE(l.y0, 0.6f * s.h) << l;
      EXPECT_GE(r.y0, 0.6f * s.h) << r;
      EXPECT_LT(l.x1, s.w / 2.f) << l;
      EXPECT_GT(r.x0, s.w / 2.f) << r;
      if (s.upright()) {
        for (const Box& a : {l, r}) {
          EXPECT_GE(a.y0, 0.75f * s.h) << a << " is out of thumb reach";
          EXPECT_GE(a.w(), 0.25f * s.w) << a << " is small for a thumb";
          EXPECT_LE(std::min(a.cx(), s.w - a.cx()), 0.3f * s.w) << a << " is far from the edge the thumb rests on";
        }
      }
      if (!started && s.upright()) {
        EXPECT_LT(rect("Canvas/GamePanel/PlayButton").y1, std::min(l.y0, r.y0)) << "the start control sits above the arrows";
      }
      if (started && s.upright()) {
        // Upright, the race view tilts down to the course: the horizon (level, far ahead) sits high,
        // not a third of the way down, and the runner stays in view above the arrows.
        const CameraView v = mainView();
        const Mat4 vp = v.viewProj(float(s.w) / float(s.h));
        float x, y;
        ASSERT_TRUE(project(vp, s, v.position + Vec3(0, 0, 1000), x, y));
        EXPECT_LT(y, 0.3f * s.h) << "the horizon";
        const Vec3 p = w.find("Player")->position();
        for (const Vec3& at : {p + Vec3(0, 1, 0), p - Vec3(0, 1, 0)}) {
          ASSERT_TRUE(project(vp, s, at, x, y));
          EXPECT_TRUE(x > 0 && x < s.w && y > 0.3f * s.h && y < std::min(l.y0, r.y0)) << "the runner at " << x << ", " << y;
        }
      }
      if (started) if (w.active("Canvas/GamePanel/SteerHint/Box")) {
        const Box hint = rect("Canvas/GamePanel/SteerHint/Box");
        EXPECT_FALSE(hint.overlaps(l) || hint.overlaps(r)) << hint << " covers an arrow";
        for (const Box& h : hud(s)) EXPECT_FALSE(hint.overlaps(h)) << hint << " covers " << h;
      }
    });
  };
  raceScreen(false);

  ASSERT_TRUE(w.press("Canvas/GamePanel/PlayButton"));
  frames(30);
  ASSERT_FALSE(w.active("Canvas/GamePanel/PlayButton"));
  raceScreen(true);

  ASSERT_TRUE(runUntil("Canvas/EndPanel/WinPanel", 60 * 60)) << "the first stage should end in a win";
  frames(120);  // the finish camera's glide (1.2 s of unscaled time) is over
  ASSERT_TRUE(w.active("Canvas/EndPanel/WinPanel/Loot"));
  screen("win, chest open", "Canvas/EndPanel", "Canvas/EndPanel/", 2, [&](const Shape& s, const std::vector<Box>& bs) {
    expectThumbRow(s, bs);
    expectRunnerInView(s);
  });

  ASSERT_TRUE(w.press("Canvas/EndPanel/WinPanel/Loot"));
  ASSERT_TRUE(runUntil("LootPanel", 30));
  frames(30);
  screen("loot", "LootPanel/LootCanvas/Background", "LootPanel/", 10, [&](const Shape&, const std::vector<Box>&) {});

  ASSERT_TRUE(w.press("LootPanel/LootCanvas/BackButton"));
  ASSERT_TRUE(runUntil("Canvas/GamePanel/ShopButton", 120));
  ASSERT_TRUE(w.press("Canvas/GamePanel/ShopButton"));
  frames(30);
  ASSERT_TRUE(w.active("ShopPanel"));
  screen("shop, outfits", "ShopPanel/ShopCanvas/Background", "ShopPanel/", 9, [&](const Shape&, const std::vector<Box>&) {});
  ASSERT_TRUE(w.press("ShopPanel/ShopCanvas/TrailTab"));
  frames(10);
  ASSERT_TRUE(w.active("ShopPanel/ShopCanvas/TrailsList"));
  screen("shop, bracelets", "ShopPanel/ShopCanvas/Background", "ShopPanel/", 9, [&](const Shape&, const std::vector<Box>&) {});
}

TEST_F(ScreenLayout, TheLosePanelFitsEveryWindowShape) {
  engine::prefs().setInt("LevelNo", 30);  // a runner left to itself loses here
  w.load(contenttest::raceScene());
  frames(2);
  ASSERT_TRUE(w.press("Canvas/GamePanel/PlayButton"));
  ASSERT_TRUE(runUntil("Canvas/EndPanel/LosePanel", 60 * 120)) << "stage 30 should end in a loss";
  frames(120);
  screen("loss", "Canvas/EndPanel", "Canvas/EndPanel/", 2, [&](const Shape& s, const std::vector<Box>& bs) {
    expectThumbRow(s, bs);
    expectRunnerInView(s);
  });
}
}  // namespace
