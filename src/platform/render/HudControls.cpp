#include "platform/render/HudControls.h"

#include <imgui.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {
namespace {
void centeredText(ImDrawList& dl, ImFont* font, float size, float cx, float cy, ImU32 col, const std::string& s) {
  if (!font || s.empty()) return;
  const ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, s.c_str());
  dl.AddText(font, size, ImVec2(cx - ts.x * 0.5f, cy - ts.y * 0.5f), col, s.c_str());
}
}  // namespace

void HudControls::setPaused(bool p, const char* why) {
  if (p == paused_) return;
  paused_ = p;
  Log::write(std::string("host: ") + (p ? "paused" : "resumed") + " (" + why + ")");
}

void HudControls::setMuted(bool m) {
  if (m == muted_) return;
  muted_ = m;
  Log::write(std::string("host: sound ") + (m ? "off" : "on"));
}

void HudControls::focusGained() { hadFocus_ = true; }

void HudControls::focusLost() {
  if (framesWithFocus_ >= kSettleFrames) setPaused(true, "focus");
}

void HudControls::frameDrawn() {
  if (hadFocus_ && framesWithFocus_ < kSettleFrames) ++framesWithFocus_;
}

void HudControls::layout(float w, float h) {
  // Sized from the short side, so a phone held upright gets thumb-sized buttons too.
  const float k = std::min(w, h) / 720.f;
  // 88 px at 720 is about 45 CSS px on a phone held upright: a thumb's width, a thumb's gap apart.
  const float s = 88 * k, m = 24 * k, row = 122 * k;
  // The pair sits a row in from a corner (the corners hold the game's own boxes): the first spot
  // that covers none of the UI's controls, else the first one.
  auto free = [&](const Rect& r) {
    for (const auto& a : avoid_)
      if (r.x0 < a[2] && r.x1 > a[0] && r.y0 < a[3] && r.y1 > a[1]) return false;
    return true;
  };
  struct Spot {
    bool right, bottom;
  };
  bool first = true;
  for (const Spot sp : {Spot{true, false}, Spot{false, false}, Spot{true, true}, Spot{false, true}}) {
    const float top = sp.bottom ? h - row - s : row;
    const float x0 = sp.right ? w - 2 * m - 2 * s : m;  // left edge of the pair
    const Rect mute{x0, top, x0 + s, top + s}, pause{x0 + s + m, top, x0 + 2 * s + m, top + s};
    if (first) muteBtn_ = mute, pauseBtn_ = pause, first = false;
    if (free(mute) && free(pause)) {
      muteBtn_ = mute, pauseBtn_ = pause;
      break;
    }
  }
  const float bw = std::min(w * 0.8f, 460 * k), bh = 92 * k, gap = 26 * k;
  // Two or three buttons, the stack centred a little below the middle.
  const float rows = offersQuit() ? 3.f : 2.f;
  const float x0 = (w - bw) * 0.5f, y0 = h * 0.5f - (rows * bh + (rows - 1) * gap) * 0.5f + 50 * k;
  resumeBtn_ = {x0, y0, x0 + bw, y0 + bh};
  restartBtn_ = {x0, y0 + bh + gap, x0 + bw, y0 + 2 * bh + gap};
  quitBtn_ = {x0, y0 + 2 * (bh + gap), x0 + bw, y0 + 3 * bh + 2 * gap};
}

bool HudControls::clickAt(float x, float y) {
  if (paused_) {
    if (resumeBtn_.contains(x, y)) setPaused(false, "button");
    else if (restartBtn_.contains(x, y)) {
      setPaused(false, "restart");
      action_ = Action::Restart;
    } else if (offersQuit() && quitBtn_.contains(x, y))
      action_ = Action::Quit;
    else if (muteBtn_.contains(x, y))
      setMuted(!muted_);
    else if (pauseBtn_.contains(x, y))  // it shows a play sign while paused
      setPaused(false, "button");
    return true;
  }
  if (pauseBtn_.contains(x, y)) {
    setPaused(true, "button");
    return true;
  }
  if (muteBtn_.contains(x, y)) {
    setMuted(!muted_);
    return true;
  }
  return false;
}

HudControls::Action HudControls::takeAction() {
  const Action a = action_;
  action_ = Action::None;
  return a;
}

void HudControls::draw(ImDrawList& dl, ImFont* font, float w, float h) {
  layout(w, h);
  frameDrawn();
  const float k = std::min(w, h) / 720.f;
  const ImU32 panel = IM_COL32(38, 44, 72, 230), white = IM_COL32(255, 255, 255, 255);
  if (paused_) {
    dl.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(10, 14, 28, 200));
    // The title on a card of its own, so whatever the dimmed screen shows behind it never reads through.
    const float ty = resumeBtn_.y0 - 75 * k;
    dl.AddRectFilled(ImVec2(resumeBtn_.x0, ty - 46 * k), ImVec2(resumeBtn_.x1, ty + 46 * k), IM_COL32(24, 30, 52, 250), 22 * k);
    centeredText(dl, font, 72 * k, w * 0.5f, ty, white, texts_.title);
    struct Item {
      const Rect& r;
      const std::string& text;
      ImU32 col;
    };
    for (const Item& it : {Item{resumeBtn_, texts_.resume, IM_COL32(56, 190, 110, 255)},
                           Item{restartBtn_, texts_.restart, IM_COL32(245, 150, 40, 255)},
                           Item{quitBtn_, texts_.quit, IM_COL32(200, 72, 72, 255)}}) {
      if (&it.r == &quitBtn_ && !offersQuit()) continue;
      dl.AddRectFilled(ImVec2(it.r.x0, it.r.y0 + 6 * k), ImVec2(it.r.x1, it.r.y1 + 6 * k), IM_COL32(0, 0, 0, 90), 22 * k);
      dl.AddRectFilled(ImVec2(it.r.x0, it.r.y0), ImVec2(it.r.x1, it.r.y1), it.col, 22 * k);
      centeredText(dl, font, 44 * k, (it.r.x0 + it.r.x1) * 0.5f, (it.r.y0 + it.r.y1) * 0.5f, white, it.text);
    }
  }
  // Pause button: two bars, or a play triangle while paused.
  const Rect& p = pauseBtn_;
  const float cx = (p.x0 + p.x1) * 0.5f, cy = (p.y0 + p.y1) * 0.5f, r = (p.x1 - p.x0) * 0.5f;
  dl.AddCircleFilled(ImVec2(cx, cy), r, panel, 32);
  if (paused_) {
    dl.AddTriangleFilled(ImVec2(cx - r * 0.28f, cy - r * 0.4f), ImVec2(cx - r * 0.28f, cy + r * 0.4f),
                         ImVec2(cx + r * 0.45f, cy), white);
  } else {
    const float bw = r * 0.2f, bh = r * 0.45f;
    dl.AddRectFilled(ImVec2(cx - r * 0.3f, cy - bh), ImVec2(cx - r * 0.3f + bw, cy + bh), white, 2 * k);
    dl.AddRectFilled(ImVec2(cx + r * 0.1f, cy - bh), ImVec2(cx + r * 0.1f + bw, cy + bh), white, 2 * k);
  }
  // Sound toggle: a speaker with waves, or crossed out.
  const Rect& q = muteBtn_;
  const float mx = (q.x0 + q.x1) * 0.5f, my = (q.y0 + q.y1) * 0.5f;
  dl.AddCircleFilled(ImVec2(mx, my), r, panel, 32);
  const float u = r * 0.16f;
  dl.AddRectFilled(ImVec2(mx - 3.2f * u, my - 1.1f * u), ImVec2(mx - 1.6f * u, my + 1.1f * u), white);
  dl.AddTriangleFilled(ImVec2(mx - 1.8f * u, my - 1.1f * u), ImVec2(mx + 0.4f * u, my - 3 * u), ImVec2(mx + 0.4f * u, my + 3 * u), white);
  dl.AddTriangleFilled(ImVec2(mx - 1.8f * u, my - 1.1f * u), ImVec2(mx + 0.4f * u, my + 3 * u), ImVec2(mx - 1.8f * u, my + 1.1f * u), white);
  if (muted_) {
    const ImU32 red = IM_COL32(255, 90, 90, 255);
    dl.AddLine(ImVec2(mx + 1.3f * u, my - 1.5f * u), ImVec2(mx + 3.6f * u, my + 1.5f * u), red, 2.2f * k + 1);
    dl.AddLine(ImVec2(mx + 1.3f * u, my + 1.5f * u), ImVec2(mx + 3.6f * u, my - 1.5f * u), red, 2.2f * k + 1);
  } else {
    dl.PathArcTo(ImVec2(mx + 0.4f * u, my), 1.7f * u, -0.9f, 0.9f, 12);
    dl.PathStroke(white, 0, 1.8f * k + 1);
    dl.PathArcTo(ImVec2(mx + 0.4f * u, my), 3.0f * u, -0.9f, 0.9f, 16);
    dl.PathStroke(white, 0, 1.8f * k + 1);
  }
}

nlohmann::json HudControls::state() const {
  nlohmann::json s = {{"paused", paused_}, {"muted", muted_}, {"pause", pauseBtn_.json()}, {"mute", muteBtn_.json()}};
  if (paused_) {
    s["menu"] = {{"resume", resumeBtn_.json()}, {"restart", restartBtn_.json()}};
    if (offersQuit()) s["menu"]["quit"] = quitBtn_.json();
  }
  return s;
}
}  // namespace engine
