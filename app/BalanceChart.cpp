/*
 * Draws two line plots, win rate above and median place below, over the same range of stages, and
 * saves them as one PNG. The range is taken from the figures of every player first, because both
 * plots need it to turn stages into pixels. The frames are drawn before the curves so that the
 * grid lies underneath them.
 */
#include "BalanceChart.h"

#include <algorithm>
#include <cstdio>

#include "BalanceCanvas.h"

namespace game {
namespace {
const Rgb kInk{40, 44, 52}, kGrid{222, 226, 232}, kBack{252, 252, 250};

Rgb colourOf(const std::string& player) { return player == "bot" ? Rgb{36, 108, 220} : Rgb{232, 120, 36}; }

struct Plot {
  float x0, y0, x1, y1;  // pixel box
  float vmin, vmax;      // value range, bottom to top
  int smin, smax;        // stage range
  // The divisor is kept at 1 or more. With stages 1 to 100 across pixels 90 to 970, stage 1 lands
  // on 90 and stage 100 on 970.
  float px(int stage) const { return x0 + (x1 - x0) * float(stage - smin) / float(std::max(1, smax - smin)); }
  // Pixel rows grow downwards, so vmin sits at y1. In the place plot, first place is therefore at
  // the bottom (630) and tenth at the top (390).
  float py(float v) const { return y1 - (y1 - y0) * (v - vmin) / (vmax - vmin); }
};

void frame(Canvas& c, const Plot& p, const std::string& title, const std::vector<float>& ticks, const char* fmt) {
  for (float v : ticks) {
    c.line(p.x0, p.py(v), p.x1, p.py(v), kGrid);
    char b[16];
    std::snprintf(b, sizeof b, fmt, v);
    c.text(p.x0 - 8 - Canvas::textWidth(b), p.py(v) - 4, b, kInk);
  }
  for (int s = 0; s <= p.smax; s += 10) {
    // The first tick moves up to the lowest stage: a range of 1 to 100 is labelled 1, 10, 20 and
    // so on.
    const int st = std::max(s, p.smin);
    if (st > p.smax) break;
    c.line(p.px(st), p.y1, p.px(st), p.y1 + 4, kInk);
    const std::string lab = std::to_string(st);
    c.text(p.px(st) - Canvas::textWidth(lab) / 2.f, p.y1 + 8, lab, kInk);
  }
  c.line(p.x0, p.y1, p.x1, p.y1, kInk);
  c.line(p.x0, p.y0, p.x0, p.y1, kInk);
  c.text(p.x0, p.y0 - 22, title, kInk, 2);
}

// Joins neighbouring stages that have races, however far apart: stages 1, 10 and 50 give two
// straight segments.
void series(Canvas& c, const Plot& p, const std::map<int, StageFigures>& f, Rgb col, bool winRate) {
  bool has = false;
  float lx = 0, ly = 0;
  for (const auto& [stage, s] : f) {
    if (s.races == 0) continue;
    const float v = winRate ? 100.f * s.wins / s.races : s.medianPlace;
    const float x = p.px(stage), y = p.py(v);
    if (has) c.line(lx, ly, x, y, col, 2.5f);
    c.dot(x, y, f.size() > 30 ? 2.2f : 3.5f, col);
    lx = x;
    ly = y;
    has = true;
  }
}
}  // namespace

bool drawBalanceChart(const BalanceFigures& f, const std::string& path) {
  int smin = 1000, smax = 0;
  for (const auto& [player, stages] : f)
    for (const auto& [s, fig] : stages) {
      smin = std::min(smin, s);
      smax = std::max(smax, s);
    }
  // The starting values are crossed on purpose, so with no figures at all they stay crossed and no
  // picture is written.
  if (smax < smin) return false;
  if (smax == smin) ++smax;
  Canvas c(1000, 700, kBack);
  const Plot win{90, 60, 970, 300, 0, 100, smin, smax};
  const Plot place{90, 390, 970, 630, 1, 10, smin, smax};
  frame(c, win, "WIN RATE PER STAGE (%)", {0, 25, 50, 75, 100}, "%.0f");
  frame(c, place, "MEDIAN PLACE PER STAGE", {1, 4, 7, 10}, "%.0f");
  c.text((win.x0 + win.x1) / 2 - 15, 672, "STAGE", kInk, 2);
  float lx = 560;
  for (const auto& [player, stages] : f) {
    series(c, win, stages, colourOf(player), true);
    series(c, place, stages, colourOf(player), false);
    c.rect(lx, 18, lx + 26, 26, colourOf(player));
    c.text(lx + 34, 15, player == "bot" ? "STEERING BOT" : "IDLE PLAYER", kInk, 2);
    lx += 210;
  }
  return c.savePng(path);
}
}  // namespace game
