#include <gtest/gtest.h>

#include "platform/render/HudControls.h"

using engine::HudControls;

namespace {
// Clicks the centre of a control named in state() ("pause", "mute", or a menu entry).
bool clickControl(HudControls& h, const std::string& name) {
  const auto s = h.state();
  const auto& r = s.contains(name) ? s[name] : s["menu"][name];
  return h.clickAt((r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2);
}
}  // namespace

TEST(HudControls, PauseMenuResumesRestartsAndQuitsAndSwallowsClicksWhilePaused) {
  HudControls h;
  h.layout(1280, 720);
  EXPECT_FALSE(h.clickAt(640, 360));  // the game gets clicks that miss the controls
  ASSERT_TRUE(clickControl(h, "pause"));
  EXPECT_TRUE(h.paused());
  EXPECT_TRUE(h.clickAt(5, 5));  // paused: nothing reaches the game below
  EXPECT_TRUE(h.paused());
  EXPECT_EQ(h.takeAction(), HudControls::Action::None);

  clickControl(h, "resume");
  EXPECT_FALSE(h.paused());
  clickControl(h, "pause");  // the same button, a play sign while paused, continues too
  EXPECT_TRUE(h.paused());
  clickControl(h, "pause");
  EXPECT_FALSE(h.paused());

  h.setPaused(true, "key");
  clickControl(h, "restart");
  EXPECT_FALSE(h.paused());
  EXPECT_EQ(h.takeAction(), HudControls::Action::Restart);
  EXPECT_EQ(h.takeAction(), HudControls::Action::None);  // once

  h.setPaused(true, "focus");
  clickControl(h, "quit");
  EXPECT_EQ(h.takeAction(), HudControls::Action::Quit);
}

// A host that cannot quit (a browser page) gets continue and restart only: no quit button to
// press, nothing drawn or reported where it would have been.
TEST(HudControls, OverlayWithoutQuitOffersContinueAndRestartOnly) {
  HudControls with, without;
  HudControls::Texts t;
  t.quit = "";
  without.setTexts(t);
  for (HudControls* h : {&with, &without}) h->layout(1280, 720), h->setPaused(true, "key");
  const auto quit = with.state()["menu"]["quit"];
  EXPECT_FALSE(without.state()["menu"].contains("quit"));
  EXPECT_TRUE(without.clickAt((quit[0].get<float>() + quit[2].get<float>()) / 2, (quit[1].get<float>() + quit[3].get<float>()) / 2));
  EXPECT_EQ(without.takeAction(), HudControls::Action::None);
  EXPECT_TRUE(without.paused());
  // The two buttons sit as a pair around the same middle the three did.
  const auto m3 = with.state()["menu"], m2 = without.state()["menu"];
  EXPECT_NEAR(m2["resume"][1].get<float>() + m2["restart"][3].get<float>(),
              m3["resume"][1].get<float>() + m3["quit"][3].get<float>(), 1.f);
  clickControl(without, "restart");
  EXPECT_EQ(without.takeAction(), HudControls::Action::Restart);
}

TEST(HudControls, SoundToggleWorksPausedOrNot) {
  HudControls h;
  h.layout(1280, 720);
  clickControl(h, "mute");
  EXPECT_TRUE(h.muted());
  h.setPaused(true, "key");
  clickControl(h, "mute");
  EXPECT_FALSE(h.muted());
  EXPECT_TRUE(h.paused());
}

TEST(HudControls, ControlsFitAndStayThumbSizedInEveryWindowShape) {
  for (auto [w, h] : {std::pair{1280.f, 720.f}, {1920.f, 1080.f}, {720.f, 1280.f}, {1080.f, 2340.f}, {390.f, 844.f}}) {
    HudControls hud;
    hud.layout(w, h);
    hud.setPaused(true, "key");
    const auto s = hud.state();
    std::vector<nlohmann::json> rects = {s["pause"], s["mute"], s["menu"]["resume"], s["menu"]["restart"], s["menu"]["quit"]};
    for (const auto& r : rects) {
      SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)) + " " + r.dump());
      EXPECT_GE(r[0].get<float>(), 0);
      EXPECT_GE(r[1].get<float>(), 0);
      EXPECT_LE(r[2].get<float>(), w);
      EXPECT_LE(r[3].get<float>(), h);
      // At least 7 mm on a phone of about 400 dp across: ~40 px per 390 px of width.
      EXPECT_GE(r[3].get<float>() - r[1].get<float>(), std::min(w, h) * 0.09f);
    }
    // The pause and sound buttons are apart by more than a fingertip's slip (about 2 mm).
    EXPECT_GE(s["pause"][0].get<float>() - s["mute"][2].get<float>(), std::min(w, h) * 0.03f);
  }
}

TEST(HudControls, FocusLossPausesOnlyOnceTheWindowHasHeldTheFocus) {
  constexpr int settle = HudControls::kSettleFrames;
  struct Case {
    const char* what;
    bool gained;      // the window took the focus at start
    int framesAfter;  // frames drawn after that
    bool pauses;
  };
  for (const Case& c : {Case{"focus moves before the window ever had it", false, 100, false},
                        Case{"focus lost while the window first maps", true, 2, false},
                        Case{"one frame short of settled", true, settle - 1, false},
                        Case{"a player leaves a settled window", true, settle, true},
                        Case{"long into the race", true, 500, true}}) {
    SCOPED_TRACE(c.what);
    HudControls h;
    if (c.gained) h.focusGained();
    for (int i = 0; i < c.framesAfter; ++i) h.frameDrawn();
    h.focusLost();
    EXPECT_EQ(h.paused(), c.pauses);
  }
  // Once settled, a later loss after the focus came back pauses again.
  HudControls h;
  h.focusGained();
  for (int i = 0; i < settle; ++i) h.frameDrawn();
  h.focusLost();
  h.setPaused(false, "button");
  h.focusGained();
  h.focusLost();
  EXPECT_TRUE(h.paused());
}

TEST(HudControls, PauseAndSoundButtonsKeepOffTheScreensOwnControls) {
  using R = std::array<float, 4>;
  struct Case {
    const char* what;
    std::vector<R> controls;
    bool right, top;  // where the pair should end up
  };
  // 1280x720: the pair's spots are a row in from each corner (y 122..198 or 522..598).
  const std::vector<Case> cases = {
      {"nothing in the way: top right", {}, true, true},
      {"a control elsewhere changes nothing", {{600, 300, 700, 400}}, true, true},
      {"a tab under the top right corner", {{950, 90, 1190, 170}}, false, true},
      {"both top spots taken", {{950, 90, 1190, 170}, {0, 100, 300, 200}}, true, false},
      {"three spots taken", {{950, 90, 1190, 170}, {0, 100, 300, 200}, {1100, 500, 1280, 640}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HudControls h;
    h.avoid(c.controls);
    h.layout(1280, 720);
    const auto s = h.state();
    for (const char* b : {"pause", "mute"}) {
      const float x0 = s[b][0], y0 = s[b][1], x1 = s[b][2], y1 = s[b][3];
      EXPECT_EQ(x0 > 640, c.right) << b;
      EXPECT_EQ(y1 < 360, c.top) << b;
      for (const R& r : c.controls) EXPECT_FALSE(x0 < r[2] && x1 > r[0] && y0 < r[3] && y1 > r[1]) << b;
    }
  }
  // Every spot taken: the pair stays at the first one rather than vanish.
  HudControls full;
  full.avoid({{0, 0, 1280, 720}});
  full.layout(1280, 720);
  EXPECT_GT(full.state()["pause"][0].get<float>(), 640);
}
