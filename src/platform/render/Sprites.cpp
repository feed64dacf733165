/*
 * Draws small named icons as ImGui vector shapes. drawSprite compares the name with each known one
 * in turn, and the matching branch adds its shapes to the draw list, where later shapes cover
 * earlier ones, so the order within a branch matters. Most measures are fractions of r around the
 * centre c, with y growing downwards. Secondary tones are derived from the tint through shade,
 * which other code can call too.
 */
#include "platform/render/Sprites.h"

#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {
constexpr float kPi = 3.14159265f;
using V = ImVec2;

ImU32 mix(ImU32 c, float s, float a = 1) { return shade(c, s, a); }

// Ten points 36 degrees apart, starting at the top, alternate between the radius r and 0.45 r. The
// outline isn't convex, so it is filled from the centre: each even point is a tip and gets one
// triangle to either side. For i = 0 the neighbour before it is (0 + 9) % 10 = 9.
void star(ImDrawList& dl, V c, float r, ImU32 col) {
  V pts[10];
  for (int i = 0; i < 10; ++i) {
    const float a = -kPi / 2 + i * kPi / 5, rr = (i % 2) ? r * 0.45f : r;
    pts[i] = V(c.x + std::cos(a) * rr, c.y + std::sin(a) * rr);
  }
  for (int i = 0; i < 10; i += 2) dl.AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], col), dl.AddTriangleFilled(c, pts[(i + 9) % 10], pts[i], col);
}
}  // namespace

// Works on the packed bytes, alpha in the top one. Results are cut off at 255 and truncated:
// scaling by 1.35 takes 100 to 135, but 200 would be 270 and becomes 255, so strong lightening can
// shift the hue. Only the upper end is clamped, so both scales must be zero or more.
unsigned shade(unsigned c, float s, float a) {
  auto ch = [&](int shift) { return std::min(255.f, ((c >> shift) & 0xff) * s); };
  const float al = std::min(255.f, ((c >> 24) & 0xff) * a);
  return (unsigned(al) << 24) | (unsigned(ch(16)) << 16) | (unsigned(ch(8)) << 8) | unsigned(ch(0));
}

// Matches names exactly, case included. An unknown name adds nothing to the draw list, which
// leaves the caller free to draw its fallback.
bool drawSprite(ImDrawList& dl, const std::string& n, float x0, float y0, float x1, float y1, ImU32 col) {
  // r is half the shorter side, so shapes measured in r keep their proportions in an oblong
  // rectangle. The frame and the chest use the rectangle's own width and height and stretch with
  // it.
  const float w = x1 - x0, h = y1 - y0, r = std::min(w, h) * 0.5f;
  const V c((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
  const ImU32 dark = mix(col, 0.6f), light = mix(col, 1.35f);
  if (n == "circle") {
    dl.AddCircleFilled(c, r, col);
  } else if (n == "frame") {  // a rounded outline: a tint reads as the frame's colour
    // The stroke is centred on the path, so the path is inset by half the thickness to stay inside
    // the rectangle. With r = 50 the stroke is 4.5 wide and inset by 2.25; small frames keep at
    // least 2 pixels.
    const float t = std::max(2.f, r * 0.09f), rad = r * 0.2f;
    dl.AddRect(V(x0 + t * 0.5f, y0 + t * 0.5f), V(x1 - t * 0.5f, y1 - t * 0.5f), col, rad, 0, t);
  } else if (n == "badge") {  // a round mark with a tick: "chosen"
    dl.AddCircleFilled(c, r, col);
    // The tick is white whatever the tint, but takes the tint's alpha so it fades together with
    // the disc.
    dl.AddLine(V(c.x - r * 0.45f, c.y), V(c.x - r * 0.1f, c.y + r * 0.35f), IM_COL32(255, 255, 255, (col >> 24) & 0xff), r * 0.2f);
    dl.AddLine(V(c.x - r * 0.1f, c.y + r * 0.35f), V(c.x + r * 0.5f, c.y - r * 0.38f), IM_COL32(255, 255, 255, (col >> 24) & 0xff), r * 0.2f);
  } else if (n == "coin") {
    dl.AddCircleFilled(c, r, mix(col, 0.75f));
    // Raised by 0.06 r, the face leaves a darker rim of 0.08 r at the top and 0.2 r at the bottom,
    // which reads as thickness.
    dl.AddCircleFilled(V(c.x, c.y - r * 0.06f), r * 0.86f, col);
    dl.AddCircle(c, r * 0.62f, light, 0, r * 0.1f);
    dl.AddRectFilled(V(c.x - r * 0.12f, c.y - r * 0.38f), V(c.x + r * 0.12f, c.y + r * 0.38f), light, r * 0.1f);
  } else if (n == "key") {
    const float t = r * 0.22f;
    dl.AddCircle(V(c.x - r * 0.45f, c.y), r * 0.38f, col, 0, t);
    // The shaft starts at -0.1 r, inside the ring's stroke (about -0.18 r to 0.04 r), so no gap
    // shows between them.
    dl.AddRectFilled(V(c.x - r * 0.1f, c.y - t * 0.5f), V(c.x + r * 0.95f, c.y + t * 0.5f), col, t * 0.3f);
    dl.AddRectFilled(V(c.x + r * 0.5f, c.y), V(c.x + r * 0.68f, c.y + r * 0.38f), col);
    dl.AddRectFilled(V(c.x + r * 0.78f, c.y), V(c.x + r * 0.95f, c.y + r * 0.3f), col);
  } else if (n == "chest" || n == "chest_open") {
    const bool open = n == "chest_open";
    // a and b bound the body. A closed lid ends exactly at a.y, while an open one stops at 0.36 h,
    // above the body's top at 0.42 h, and the glow fills the gap.
    const V a(x0 + w * 0.08f, y0 + h * 0.42f), b(x1 - w * 0.08f, y1 - h * 0.1f);
    dl.AddRectFilled(a, b, col, r * 0.08f);
    if (open) {
      dl.AddRectFilled(V(a.x, y0 + h * 0.12f), V(b.x, y0 + h * 0.36f), dark, r * 0.1f);
      dl.AddCircleFilled(V(c.x, y0 + h * 0.42f), r * 0.25f, IM_COL32(255, 230, 120, 230));
    } else {
      dl.AddRectFilled(V(a.x, y0 + h * 0.18f), V(b.x, a.y), light, r * 0.14f, ImDrawFlags_RoundCornersTop);
    }
    // Band and clasp come last to cover the seam between lid and body. Their colours are fixed and
    // don't follow the tint.
    dl.AddRectFilled(V(a.x, a.y - h * 0.02f), V(b.x, a.y + h * 0.06f), IM_COL32(90, 60, 30, 255));
    dl.AddRectFilled(V(c.x - w * 0.07f, a.y - h * 0.04f), V(c.x + w * 0.07f, a.y + h * 0.16f), IM_COL32(250, 210, 80, 255), 2);
  } else if (n == "lock") {
    dl.AddCircle(V(c.x, c.y - r * 0.15f), r * 0.38f, col, 0, r * 0.16f);
    // Drawn over the circle, the body hides its lower part and leaves the arch of the shackle.
    dl.AddRectFilled(V(c.x - r * 0.6f, c.y - r * 0.1f), V(c.x + r * 0.6f, c.y + r * 0.75f), col, r * 0.12f);
    dl.AddCircleFilled(V(c.x, c.y + r * 0.28f), r * 0.12f, dark);
  } else if (n == "star" || n == "rate") {
    star(dl, c, r, col);
  } else if (n == "play") {
    dl.AddTriangleFilled(V(c.x - r * 0.5f, c.y - r * 0.65f), V(c.x + r * 0.7f, c.y), V(c.x - r * 0.5f, c.y + r * 0.65f), col);
  } else if (n == "arrow_left" || n == "arrow_right") {
    const float s = n == "arrow_left" ? -1.f : 1.f;
    // Mirrored, the corners go in the other order so the winding (and the anti-aliased edge) stays
    // the same; the shaft meets the head's base on either side.
    dl.AddTriangleFilled(V(c.x + s * r * 0.75f, c.y), V(c.x + s * r * 0.05f, c.y - s * r * 0.7f), V(c.x + s * r * 0.05f, c.y + s * r * 0.7f), col);
    dl.AddRectFilled(V(c.x - r * (s > 0 ? 0.7f : 0.05f), c.y - r * 0.25f), V(c.x + r * (s > 0 ? 0.05f : 0.7f), c.y + r * 0.25f), col);
  } else if (n == "close") {
    dl.AddLine(V(c.x - r * 0.55f, c.y - r * 0.55f), V(c.x + r * 0.55f, c.y + r * 0.55f), col, r * 0.22f);
    dl.AddLine(V(c.x + r * 0.55f, c.y - r * 0.55f), V(c.x - r * 0.55f, c.y + r * 0.55f), col, r * 0.22f);
  } else if (n == "check") {
    dl.AddLine(V(c.x - r * 0.6f, c.y), V(c.x - r * 0.15f, c.y + r * 0.45f), col, r * 0.22f);
    dl.AddLine(V(c.x - r * 0.15f, c.y + r * 0.45f), V(c.x + r * 0.65f, c.y - r * 0.5f), col, r * 0.22f);
  } else if (n == "flag") {
    dl.AddRectFilled(V(c.x - r * 0.6f, c.y - r * 0.8f), V(c.x - r * 0.45f, c.y + r * 0.85f), dark);
    // Twelve squares of 0.3 r; those with an even i + j, the top left one first, take the tint.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        dl.AddRectFilled(V(c.x - r * 0.45f + i * r * 0.3f, c.y - r * 0.8f + j * r * 0.3f),
                         V(c.x - r * 0.15f + i * r * 0.3f, c.y - r * 0.5f + j * r * 0.3f),
                         (i + j) % 2 ? IM_COL32(20, 20, 20, 255) : col);
  } else if (n == "trophy" || n == "crown") {
    if (n == "crown") {
      const V p[] = {V(c.x - r * 0.8f, c.y + r * 0.5f), V(c.x - r * 0.8f, c.y - r * 0.4f), V(c.x - r * 0.4f, c.y),
                     V(c.x, c.y - r * 0.7f), V(c.x + r * 0.4f, c.y), V(c.x + r * 0.8f, c.y - r * 0.4f), V(c.x + r * 0.8f, c.y + r * 0.5f)};
      dl.AddConvexPolyFilled(p, 3, col);
      for (int i = 1; i + 1 < 7; ++i) dl.AddTriangleFilled(p[0], p[i], p[i + 1], col);
    } else {
      dl.AddRectFilled(V(c.x - r * 0.6f, c.y - r * 0.75f), V(c.x + r * 0.6f, c.y - r * 0.1f), col, r * 0.5f, ImDrawFlags_RoundCornersBottom);
      dl.AddRectFilled(V(c.x - r * 0.12f, c.y - r * 0.1f), V(c.x + r * 0.12f, c.y + r * 0.45f), dark);
      dl.AddRectFilled(V(c.x - r * 0.45f, c.y + r * 0.45f), V(c.x + r * 0.45f, c.y + r * 0.7f), col, r * 0.08f);
    }
  } else if (n == "gem") {
    const V p[] = {V(c.x - r * 0.7f, c.y - r * 0.3f), V(c.x - r * 0.35f, c.y - r * 0.7f), V(c.x + r * 0.35f, c.y - r * 0.7f),
                   V(c.x + r * 0.7f, c.y - r * 0.3f), V(c.x, c.y + r * 0.8f)};
    dl.AddConvexPolyFilled(p, 5, col);
    // A lighter facet from the two top corners down to the level of the side corners.
    dl.AddTriangleFilled(p[1], p[2], V(c.x, c.y - r * 0.3f), light);
  } else if (n == "gift") {
    dl.AddRectFilled(V(c.x - r * 0.7f, c.y - r * 0.2f), V(c.x + r * 0.7f, c.y + r * 0.75f), col, r * 0.06f);
    dl.AddRectFilled(V(c.x - r * 0.8f, c.y - r * 0.45f), V(c.x + r * 0.8f, c.y - r * 0.15f), light, r * 0.06f);
    dl.AddRectFilled(V(c.x - r * 0.12f, c.y - r * 0.45f), V(c.x + r * 0.12f, c.y + r * 0.75f), IM_COL32(250, 220, 90, 255));
  } else if (n == "heart") {
    // The lobes overlap by 0.12 r at the centre line (2 * 0.38 - 0.64), so no slit shows above the
    // triangle.
    dl.AddCircleFilled(V(c.x - r * 0.32f, c.y - r * 0.2f), r * 0.38f, col);
    dl.AddCircleFilled(V(c.x + r * 0.32f, c.y - r * 0.2f), r * 0.38f, col);
    dl.AddTriangleFilled(V(c.x - r * 0.68f, c.y - r * 0.05f), V(c.x + r * 0.68f, c.y - r * 0.05f), V(c.x, c.y + r * 0.7f), col);
  } else if (n == "ring" || n == "bracelet" || n.rfind("trail_", 0) == 0) {
    ImU32 cc = col;
    if (n.rfind("trail_", 0) == 0) {  // each trail its own hue, tinted by the image colour
      // Reads the number after the six characters of "trail_"; without digits it is 0. Each step
      // moves the hue by 0.17 and fmod wraps it: 1 gives 0.22, 6 gives 1.07 and so 0.07. Hues
      // repeat after 100 trails.
      const int k = std::atoi(n.c_str() + 6);
      float rr, gg, bb;
      ImGui::ColorConvertHSVtoRGB(std::fmod(k * 0.17f + 0.05f, 1.f), 0.7f, 1.f, rr, gg, bb);
      // A white tint leaves the hue as it is. The factors lie in 0..1, so no channel can overflow
      // its byte.
      cc = IM_COL32(int(rr * ((col >> 0) & 0xff)), int(gg * ((col >> 8) & 0xff)), int(bb * ((col >> 16) & 0xff)), (col >> 24) & 0xff);
    }
    dl.AddCircle(c, r * 0.62f, cc, 0, r * 0.28f);
    for (int i = 0; i < 6; ++i) {
      const float a = i * kPi / 3;
      // Lightened from cc rather than from the tint, so a trail's beads share its hue.
      dl.AddCircleFilled(V(c.x + std::cos(a) * r * 0.62f, c.y + std::sin(a) * r * 0.62f), r * 0.1f, shade(cc, 1.4f));
    }
  } else if (n == "outfit") {
    const V p[] = {V(c.x - r * 0.8f, c.y - r * 0.4f), V(c.x - r * 0.35f, c.y - r * 0.7f), V(c.x + r * 0.35f, c.y - r * 0.7f),
                   V(c.x + r * 0.8f, c.y - r * 0.4f), V(c.x + r * 0.55f, c.y - r * 0.1f)};
    dl.AddConvexPolyFilled(p, 5, col);
    // The five points leave out the left cuff; this triangle adds it and makes the shape
    // symmetric.
    dl.AddTriangleFilled(p[0], p[4], V(c.x - r * 0.55f, c.y - r * 0.1f), col);
    dl.AddRectFilled(V(c.x - r * 0.45f, c.y - r * 0.5f), V(c.x + r * 0.45f, c.y + r * 0.75f), col, r * 0.06f);
  } else if (n == "gear") {
    // Eight discs reach out to 0.9 r, and the larger disc drawn next covers their inner halves,
    // leaving round teeth.
    for (int i = 0; i < 8; ++i) {
      const float a = i * kPi / 4;
      dl.AddCircleFilled(V(c.x + std::cos(a) * r * 0.7f, c.y + std::sin(a) * r * 0.7f), r * 0.2f, col);
    }
    dl.AddCircleFilled(c, r * 0.62f, col);
    dl.AddCircleFilled(c, r * 0.25f, dark);
  } else if (n == "speaker") {
    dl.AddRectFilled(V(c.x - r * 0.7f, c.y - r * 0.25f), V(c.x - r * 0.35f, c.y + r * 0.25f), col);
    dl.AddTriangleFilled(V(c.x - r * 0.4f, c.y), V(c.x + r * 0.1f, c.y - r * 0.6f), V(c.x + r * 0.1f, c.y + r * 0.6f), col);
    // Twelve segments are asked for here; the 0 passed for the other circles lets ImGui choose by
    // radius.
    dl.AddCircle(V(c.x + r * 0.1f, c.y), r * 0.45f, col, 12, r * 0.1f);
  } else {
    return false;
  }
  return true;
}
}  // namespace engine
