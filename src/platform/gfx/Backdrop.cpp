#include "platform/gfx/Backdrop.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// A well-mixed 32-bit hash of a grid cell, so every lot draws its own numbers whatever the order
// of the loops that visit it.
uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}
struct Dice {
  uint32_t state;
  Dice(uint32_t seed, int band, int side, int i, int k)
      : state(mix(seed ^ mix(uint32_t(band) * 0x9e3779b9u ^ mix(uint32_t(side + 7) * 0x85ebca6bu ^
                                                                mix(uint32_t(i) * 0xc2b2ae35u ^ uint32_t(k) * 0x27d4eb2fu))))) {}
  float next() {  // [0, 1)
    state = mix(state + 0x6d2b79f5u);
    return float(state >> 8) * (1.f / 16777216.f);
  }
  float in(float lo, float hi) { return lo + (hi - lo) * next(); }
};

struct Slab {
  bool any = false;
  float xlo = 0, xhi = 0, top = 0;
};

// What of the course lies in the z range [z0, z1]: its sideways extent and its highest top.
Slab slabOf(const std::vector<Aabb>& anchors, float z0, float z1) {
  Slab s;
  for (const Aabb& a : anchors) {
    if (a.hi.z < z0 || a.lo.z > z1) continue;
    if (!s.any) {
      s = {true, a.lo.x, a.hi.x, a.hi.y};
      continue;
    }
    s.xlo = std::min(s.xlo, a.lo.x);
    s.xhi = std::max(s.xhi, a.hi.x);
    s.top = std::max(s.top, a.hi.y);
  }
  return s;
}

bool clearOf(const std::vector<Aabb>& anchors, float x0, float x1, float z0, float z1, float clearance) {
  for (const Aabb& a : anchors)
    if (x1 > a.lo.x - clearance && x0 < a.hi.x + clearance && z1 > a.lo.z - clearance && z0 < a.hi.z + clearance)
      return false;
  return true;
}

Vec4 shade(const Vec4& c, const Vec4& toward, float t) { return Vec4(glm::mix(Vec3(c), Vec3(toward), t), 1); }
}  // namespace

std::vector<BackdropBlock> buildBackdrop(const std::vector<Aabb>& anchors, const BackdropStyle& st) {
  std::vector<BackdropBlock> out;
  if (!st.enabled || anchors.empty()) return out;
  Aabb all = anchors.front();
  for (const Aabb& a : anchors) {
    all.lo = glm::min(all.lo, a.lo);
    all.hi = glm::max(all.hi, a.hi);
  }
  const float bottom = all.lo.y - std::max(0.f, st.depth);
  const float midX = 0.5f * (all.lo.x + all.hi.x);
  const size_t nPal = std::max<size_t>(1, st.palette.size());
  auto palette = [&](Dice& d) {
    return st.palette.empty() ? Vec4(0.72f, 0.72f, 0.74f, 1) : st.palette[size_t(d.next() * float(nPal)) % nPal];
  };
  auto add = [&](float x0, float x1, float z0, float z1, float top, Vec4 color, float pattern, float haze) {
    if (top <= bottom + 1) return;
    BackdropBlock b;
    b.center = Vec3(0.5f * (x0 + x1), 0.5f * (top + bottom), 0.5f * (z0 + z1));
    b.size = Vec3(x1 - x0, top - bottom, z1 - z0);
    b.color = color;
    b.pattern = pattern;
    b.haze = haze;
    out.push_back(b);
  };

  // Two bands of lots beside the course, laid out slab by slab along it so they follow its turns
  // and widths: the near band hugs the roofs (outward from the course's edge plus the clearance),
  // the mid band stands lower-lying and coarser behind it. Past the course's ends the lots fill
  // the whole width, so the finish looks down a street and not into the void.
  struct Band {
    float pitch, from, to;
    Vec2 topRange;
    float fade;
    bool details;
  };
  const float nearPitch = std::max(4.f, st.nearPitch), midPitch = std::max(4.f, st.midPitch);
  const Band bands[2] = {{nearPitch, 0, st.nearReach, st.nearTop, 0.f, true},
                         {midPitch, st.nearReach, st.midReach, st.midTop, 0.3f, false}};
  for (int bi = 0; bi < 2; ++bi) {
    const Band& band = bands[bi];
    if (band.to <= band.from) continue;
    const float reachZ = st.midReach;
    const int i0 = int(std::floor((all.lo.z - reachZ) / band.pitch)), i1 = int(std::ceil((all.hi.z + reachZ) / band.pitch));
    Slab last{false, midX, midX, all.hi.y};
    for (int i = i0; i < i1; ++i) {
      const float z0 = float(i) * band.pitch, z1 = z0 + band.pitch;
      Slab s = slabOf(anchors, z0 - st.clearance, z1 + st.clearance);
      if (s.any) last = s;
      const float top0 = s.any ? s.top : last.top;
      const float xlo = s.any ? s.xlo : midX, xhi = s.any ? s.xhi : midX;
      const int lots = int(std::ceil((band.to - band.from) / band.pitch));
      for (int side = -1; side <= 1; side += 2) {
        const float edge = (side > 0 ? xhi : xlo) + float(side) * (st.clearance + band.from);
        for (int k = 0; k < lots; ++k) {
          Dice d(st.seed, bi, side, i, k);
          const float a = edge + float(side) * float(k) * band.pitch;  // the lot's inner side
          const float w = band.pitch * d.in(0.55f, 0.88f), dz = band.pitch * d.in(0.55f, 0.9f);
          const float slackX = band.pitch - w, slackZ = band.pitch - dz;
          const float ox = d.in(0, slackX), oz = d.in(0, slackZ);
          float x0 = side > 0 ? a + ox : a - ox - w, x1 = x0 + w;
          const float bz0 = z0 + oz, bz1 = bz0 + dz;
          if (!clearOf(anchors, x0, x1, bz0, bz1, st.clearance)) continue;
          // Further out the blocks rise a little, so rows behind rows still show over each other.
          const float out01 = (float(k) + 0.5f) / float(std::max(1, lots));
          const float top = top0 + d.in(band.topRange.x, band.topRange.y) + out01 * 4.f;
          const Vec4 col = shade(palette(d), st.farColor, band.fade);
          add(x0, x1, bz0, bz1, top, col, st.pattern, 0);
          if (band.details && d.next() < st.roofDetail) {
            const float hw = w * d.in(0.18f, 0.32f), hd = dz * d.in(0.18f, 0.32f), hh = d.in(1.6f, 3.4f);
            const float cx = 0.5f * (x0 + x1) + d.in(-0.25f, 0.25f) * w, cz = 0.5f * (bz0 + bz1) + d.in(-0.25f, 0.25f) * dz;
            BackdropBlock hut;
            hut.center = Vec3(cx, top + hh * 0.5f, cz);
            hut.size = Vec3(hw, hh, hd);
            hut.color = Vec4(Vec3(col) * 0.7f, 1);
            out.push_back(hut);
          }
        }
      }
    }
  }

  // The skyline: tall towers on a coarse grid in a ring about farDistance out from the course's
  // bounding rectangle, fading late into the distance fog so their outlines stay.
  const float fp = std::max(8.f, st.farPitch);
  const float reach = st.farDistance + fp;
  const int gx0 = int(std::floor((all.lo.x - reach) / fp)), gx1 = int(std::ceil((all.hi.x + reach) / fp));
  const int gz0 = int(std::floor((all.lo.z - reach) / fp)), gz1 = int(std::ceil((all.hi.z + reach) / fp));
  for (int gz = gz0; gz < gz1; ++gz)
    for (int gx = gx0; gx < gx1; ++gx) {
      Dice d(st.seed, 2, 0, gz, gx);
      const float cx = (float(gx) + 0.5f) * fp + d.in(-0.2f, 0.2f) * fp;
      const float cz = (float(gz) + 0.5f) * fp + d.in(-0.2f, 0.2f) * fp;
      const float dx = std::max({all.lo.x - cx, 0.f, cx - all.hi.x}), dz = std::max({all.lo.z - cz, 0.f, cz - all.hi.z});
      const float dist = std::sqrt(dx * dx + dz * dz);
      if (dist < st.farDistance - fp || dist > st.farDistance + fp) continue;
      if (d.next() < 0.2f) continue;  // gaps in the skyline
      const float w = fp * d.in(0.4f, 0.75f), l = fp * d.in(0.4f, 0.75f);
      const float top = all.hi.y + d.in(st.farTop.x, st.farTop.y);
      add(cx - w * 0.5f, cx + w * 0.5f, cz - l * 0.5f, cz + l * 0.5f, top, shade(palette(d), st.farColor, 0.65f),
          st.pattern, st.haze);
    }
  return out;
}

const std::vector<BackdropBlock>& BackdropCache::get(const std::vector<Aabb>& anchors, const BackdropStyle& st) {
  // The key: every anchor to a tenth of a unit and the style's seed and switch. A course is built
  // once per race, so in a race this lays the city out once.
  uint64_t h = 1469598103934665603ull;
  auto feed = [&](float v) { h = (h ^ uint64_t(int64_t(std::lround(v * 10.f)))) * 1099511628211ull; };
  for (const Aabb& a : anchors)
    for (float v : {a.lo.x, a.lo.y, a.lo.z, a.hi.x, a.hi.y, a.hi.z}) feed(v);
  feed(float(anchors.size()));
  feed(float(st.seed));
  feed(st.enabled ? 1.f : 0.f);
  if (!have_ || h != key_) {
    blocks_ = buildBackdrop(anchors, st);
    key_ = h;
    have_ = true;
    ++builds_;
  }
  return blocks_;
}
}  // namespace engine
