#include "platform/render/MeshBuilder.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kPi = 3.14159265f;
void vert(MeshData& m, Vec3 p, Vec3 n) {
  m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}
uint32_t count(const MeshData& m) { return uint32_t(m.vertices.size() / 6); }

MeshData box() {
  MeshData m;
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& f : n) {
    const Vec3 u = std::fabs(f.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 v = glm::cross(f, u);
    const uint32_t b = count(m);
    for (int i = 0; i < 4; ++i) {
      const float su = (i == 1 || i == 2) ? 0.5f : -0.5f, sv = (i >= 2) ? 0.5f : -0.5f;
      vert(m, f * 0.5f + u * su + v * sv, f);
    }
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  return m;
}

void tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// Rows of `seg` vertices from the north pole down to polar angle `lastPhi`, wound
// counter-clockwise seen from outside, as every closed primitive. One vertex at each pole and
// none doubled at the seam: software GL shades each vertex once per instance. The first row is a
// fan about the pole; the last one too when it ends at the south pole.
MeshData sphereRows(int seg, int rings, float lastPhi) {
  MeshData m;
  const bool southPole = lastPhi > kPi * 0.99f;
  vert(m, {0, 0.5f, 0}, {0, 1, 0});
  const int lastRow = southPole ? rings - 1 : rings;
  for (int r = 1; r <= lastRow; ++r) {
    const float phi = lastPhi * r / rings;
    for (int s = 0; s < seg; ++s) {
      const float th = 2 * kPi * s / seg;
      const Vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
      vert(m, n * 0.5f, n);
    }
  }
  if (southPole) vert(m, {0, -0.5f, 0}, {0, -1, 0});
  const uint32_t south = count(m) - 1;
  auto at = [&](int r, int s) { return r == 0 ? 0u : r > lastRow ? south : uint32_t(1 + (r - 1) * seg + s % seg); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < seg; ++s) {
      if (r > 0) tri(m, at(r, s), at(r, s + 1), at(r + 1, s));
      if (r < rings - 1 || !southPole) tri(m, at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
    }
  return m;
}

MeshData sphere(int seg, int rings) { return sphereRows(seg, rings, kPi); }
MeshData dome(int seg, int rings) { return sphereRows(seg, rings, kPi / 2); }

MeshData cylinder(int seg) {
  MeshData m;
  for (int s = 0; s <= seg; ++s) {
    const float th = 2 * kPi * s / seg;
    const Vec3 n(std::cos(th), 0, std::sin(th));
    vert(m, n * 0.5f + Vec3(0, -0.5f, 0), n);
    vert(m, n * 0.5f + Vec3(0, 0.5f, 0), n);
  }
  for (int s = 0; s < seg; ++s) {
    const uint32_t a = s * 2;
    m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  for (float y : {-0.5f, 0.5f}) {
    const Vec3 n(0, y > 0 ? 1 : -1, 0);
    const uint32_t c = count(m);
    vert(m, Vec3(0, y, 0), n);
    for (int s = 0; s <= seg; ++s) {
      const float th = 2 * kPi * s / seg;
      vert(m, Vec3(std::cos(th) * 0.5f, y, std::sin(th) * 0.5f), n);
    }
    for (int s = 0; s < seg; ++s)
      if (y > 0)
        m.indices.insert(m.indices.end(), {c, c + 2 + s, c + 1 + s});
      else
        m.indices.insert(m.indices.end(), {c, c + 1 + s, c + 2 + s});
  }
  return m;
}

// The upper dome at end +1, the lower (the upper turned half a turn about X) at end -1 and the
// tube between their rims, which shares the rims' vertices.
MeshData capsule(int seg, int rings) {
  MeshData m = dome(seg, rings);
  const uint32_t half = count(m), rim = half - seg;  // the dome's last row: its rim
  m.ends.assign(half, 1.f);
  const MeshData up = m;
  for (size_t i = 0; i < up.vertices.size(); i += 6)  // (x, y, z) -> (x, -y, -z)
    vert(m, {up.vertices[i], -up.vertices[i + 1], -up.vertices[i + 2]}, {up.vertices[i + 3], -up.vertices[i + 4], -up.vertices[i + 5]});
  m.ends.resize(count(m), -1.f);
  for (uint32_t i : up.indices) m.indices.push_back(half + i);
  // The turn took the rim's vertex at angle th to -th.
  auto upper = [&](int s) { return rim + uint32_t(s % seg); };
  auto lower = [&](int s) { return half + rim + uint32_t((seg - s % seg) % seg); };
  for (int s = 0; s < seg; ++s) {
    tri(m, lower(s), upper(s), lower(s + 1));
    tri(m, lower(s + 1), upper(s), upper(s + 1));
  }
  return m;
}

MeshData plane() {
  MeshData m;
  const Vec3 n(0, 1, 0);
  vert(m, {-0.5f, 0, -0.5f}, n);
  vert(m, {-0.5f, 0, 0.5f}, n);
  vert(m, {0.5f, 0, 0.5f}, n);
  vert(m, {0.5f, 0, -0.5f}, n);
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshData disc(int seg = 24) {
  MeshData m;
  const Vec3 n(0, 1, 0);
  vert(m, Vec3(0), n);
  for (int s = 0; s <= seg; ++s) {
    const float th = 2 * kPi * s / seg;
    vert(m, Vec3(std::cos(th) * 0.5f, 0, std::sin(th) * 0.5f), n);
  }
  for (int s = 0; s < seg; ++s) m.indices.insert(m.indices.end(), {0u, uint32_t(s + 2), uint32_t(s + 1)});
  return m;
}
}  // namespace

MeshData buildPrimitive(MeshId id, int level) {
  // Segments around and rows from pole to pole per level: half as many rows as segments, so the
  // rows are as far apart as the segments (a capsule's end is a quarter turn of rows).
  static constexpr int kSphereSeg[kDetailLevels] = {14, 10, 6, 4}, kSphereRings[kDetailLevels] = {7, 5, 3, 2};
  static constexpr int kCylinderSeg[kDetailLevels] = {14, 10, 6, 4};
  static constexpr int kDomeRings[kDetailLevels] = {4, 3, 2, 1};  // a capsule end's, per quarter turn
  const int l = level < 0 ? 0 : level >= kDetailLevels ? kDetailLevels - 1 : level;
  switch (id) {
    case MeshId::Box: return box();
    case MeshId::Sphere: return sphere(kSphereSeg[l], kSphereRings[l]);
    case MeshId::Cylinder: return cylinder(kCylinderSeg[l]);
    case MeshId::Plane: return plane();
    case MeshId::Disc: return disc();
    case MeshId::Capsule: return capsule(kSphereSeg[l], kDomeRings[l]);
    default: return {};
  }
}

MeshData buildBoxFaces(int octant) {
  const MeshData whole = box();
  MeshData m;
  for (int f = 0; f < 6; ++f) {  // the faces in box()'s order: +X, -X, +Y, -Y, +Z, -Z
    if (((octant >> (f / 2)) & 1) != (f % 2 == 0 ? 1 : 0)) continue;
    const uint32_t b = count(m);
    m.vertices.insert(m.vertices.end(), whole.vertices.begin() + f * 24, whole.vertices.begin() + (f + 1) * 24);
    for (int i = 0; i < 6; ++i) m.indices.push_back(b + whole.indices[size_t(f) * 6 + i] - uint32_t(f) * 4);
  }
  return m;
}

MeshData buildTriangleMesh(const std::vector<Vec3>& v, const std::vector<int>& idx) {
  MeshData m;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a < 0 || b < 0 || c < 0 || size_t(a) >= v.size() || size_t(b) >= v.size() || size_t(c) >= v.size()) continue;
    Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
    const float len = glm::length(n);
    n = len > 1e-8f ? n / len : Vec3(0, 1, 0);
    const uint32_t base = count(m);
    vert(m, v[a], n);
    vert(m, v[b], n);
    vert(m, v[c], n);
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  return m;
}
}  // namespace engine
