#include "platform/render/CornerMasks.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kS = float(CornerMasks::kSamples);
// A mask spans the corner's fringe and a little beyond on every side, in pixels from the box's
// corner: the filter reads a texel past any pixel centre it samples.
float maskOrigin() { return -0.5f - 2.f / kS; }
int maskSize(float radius) { return int(std::ceil((radius + 0.5f + 4.f / kS) * kS)); }
// ImGui's segment count for a circle of `radius`: from its table of whole radii, rounded up.
int segments(float radius, float maxError) {
  const int idx = int(radius + 0.999999f);
  return idx < 64 ? IM_DRAWLIST_CIRCLE_AUTO_SEGMENT_CALC(float(idx), maxError) : IM_DRAWLIST_CIRCLE_AUTO_SEGMENT_CALC(radius, maxError);
}
// ImGui's step through its 48 arc samples for that count; a quarter (12 samples) must be whole
// steps for the four corners to mirror one another.
int arcStep(float radius, float maxError) {
  return std::clamp(IM_DRAWLIST_ARCFAST_SAMPLE_MAX / segments(radius, maxError), 1, IM_DRAWLIST_ARCFAST_TABLE_SIZE / 4);
}
float radiusOf(int k) { return CornerMasks::kMinRadius + float(k) / float(CornerMasks::kSteps); }
}  // namespace

void CornerMasks::reserve(ImFontAtlas& atlas) {
  painted_ = false;
  masks_.clear();
  const int n = int((kMaxRadius - kMinRadius) * kSteps) + 1;
  for (int k = 0; k < n; ++k) {
    Mask m;
    m.radius = radiusOf(k);
    m.size = maskSize(m.radius);
    m.rect = atlas.AddCustomRectRegular(m.size, m.size);
    masks_.push_back(m);
  }
}

void CornerMasks::paint(ImFontAtlas& atlas, float maxError) {
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&px, &w, &h);
  if (!px || w <= 0 || h <= 0) return;
  for (Mask& m : masks_) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(m.rect);
    const int step = arcStep(m.radius, maxError);
    m.usable = rect && rect->IsPacked() && (IM_DRAWLIST_ARCFAST_TABLE_SIZE / 4) % step == 0;
    if (!m.usable) continue;
    // The top-left corner of ImGui's path, from the box's corner: the left side coming up, the
    // arc's samples from 180 to 270 degrees (y down) about (r, r), the top side going right.
    const float r = m.radius;
    std::vector<ImVec2> pts{{0, r + 100}};
    for (int s = 24; s <= 36; s += step) {
      const float a = (float(s) * 2 * IM_PI) / float(IM_DRAWLIST_ARCFAST_TABLE_SIZE);
      pts.push_back({r + std::cos(a) * r, r + std::sin(a) * r});
    }
    pts.push_back({r + 100, 0});
    struct Edge {
      ImVec2 p, n;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      float dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
      const float len = std::sqrt(dx * dx + dy * dy);
      dx /= len, dy /= len;
      edges.push_back({pts[i], {dy, -dx}});  // outward, as ImGui's fill takes it
    }
    // The fill's coverage: 1 inside its inner fringe, falling by one a pixel across the fringe
    // about the nearest edge line (its fringe quads are offset edge by edge, mitred).
    const float o = maskOrigin();
    for (int j = 0; j < m.size; ++j)
      for (int i = 0; i < m.size; ++i) {
        const float x = o + (float(i) + 0.5f) / kS, y = o + (float(j) + 0.5f) / kS;
        float d = -1e9f;
        for (const Edge& e : edges) d = std::max(d, e.n.x * (x - e.p.x) + e.n.y * (y - e.p.y));
        const float cover = std::clamp(0.5f - d, 0.f, 1.f);
        px[size_t(rect->Y + j) * size_t(w) + size_t(rect->X + i)] = static_cast<unsigned char>(cover * 255.f + 0.5f);
      }
    m.u0 = float(rect->X) / float(w);
    m.v0 = float(rect->Y) / float(h);
    m.du = 1.f / float(w);
    m.dv = 1.f / float(h);
  }
  whiteU_ = atlas.TexUvWhitePixel.x;
  whiteV_ = atlas.TexUvWhitePixel.y;
  maxError_ = maxError;
  painted_ = true;
}

int CornerMasks::maskFor(float radius) const {
  if (!painted_ || radius < kMinRadius || radius > kMaxRadius) return -1;
  int k = int(std::lround((radius - kMinRadius) * kSteps));
  // Keep to the radius's own segment count (ImGui rounds the radius up to whole pixels for it).
  const int bucket = int(radius + 0.999999f);
  if (int(radiusOf(k) + 0.999999f) != bucket) k += radiusOf(k) < radius ? 1 : -1;
  if (k < 0 || k >= int(masks_.size()) || int(radiusOf(k) + 0.999999f) != bucket || !masks_[size_t(k)].usable) return -1;
  return k;
}

void CornerMasks::fill(ImDrawList& dl, float ax, float ay, float bx, float by, unsigned col, float rounding) const {
  const ImVec2 a(ax, ay), b(bx, by);
  if ((col & IM_COL32_A_MASK) == 0) return;
  // The radius as ImGui's PathRect clamps it.
  const float r = std::min(std::min(rounding, std::fabs(b.x - a.x) * 0.5f - 1.f), std::fabs(b.y - a.y) * 0.5f - 1.f);
  const bool fringed = (dl.Flags & ImDrawListFlags_AntiAliasedFill) && dl._FringeScale == 1.f && dl._Data &&
                       dl._Data->CircleSegmentMaxError == maxError_;
  const int k = fringed && a.x < b.x && a.y < b.y ? maskFor(r) : -1;
  if (k < 0) {
    dl.AddRectFilled(a, b, col, rounding);
    return;
  }
  const Mask& m = masks_[size_t(k)];
  const float q = m.radius, o = maskOrigin();
  auto U = [&](float lx) { return m.u0 + (lx - o) * kS * m.du; };
  auto V = [&](float ly) { return m.v0 + (ly - o) * kS * m.dv; };
  const float edge = o + (float(m.size) - 0.5f) / kS;  // the last texel's centre: past the arc
  const float u0 = U(-0.5f), u1 = U(q), ue = U(edge), v0 = V(-0.5f), v1 = V(q), ve = V(edge);
  const float xl = a.x - 0.5f, xa = a.x + q, xb = b.x - q, xr = b.x + 0.5f;
  const float yt = a.y - 0.5f, ya = a.y + q, yb = b.y - q, yd = b.y + 0.5f;
  dl.PrimReserve(9 * 6, 9 * 4);
  auto quad = [&](float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    dl.PrimRectUV(ImVec2(x0, y0), ImVec2(x1, y1), ImVec2(s0, t0), ImVec2(s1, t1), col);
  };
  quad(xl, yt, xa, ya, u0, v0, u1, v1);  // corners, mirrored from the top-left one
  quad(xb, yt, xr, ya, u1, v0, u0, v1);
  quad(xb, yb, xr, yd, u1, v1, u0, v0);
  quad(xl, yb, xa, yd, u0, v1, u1, v0);
  quad(xa, yt, xb, ya, ue, v0, ue, v1);  // top, bottom, left and right sides
  quad(xa, yb, xb, yd, ue, v1, ue, v0);
  quad(xl, ya, xa, yb, u0, ve, u1, ve);
  quad(xb, ya, xr, yb, u1, ve, u0, ve);
  quad(xa, ya, xb, yb, whiteU_, whiteV_, whiteU_, whiteV_);
}
}  // namespace engine
