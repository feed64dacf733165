// The unit primitives at every tessellation level: outward-facing, of the right area, on their
// surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/MeshBuilder.h"

namespace {
using namespace engine;

Vec3 vertexAt(const MeshData& m, uint32_t i) { return {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]}; }
Vec3 normalAt(const MeshData& m, uint32_t i) { return {m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]}; }

size_t triangles(MeshId id, int level) { return buildPrimitive(id, level).indices.size() / 3; }

TEST(MeshBuilder, PrimitivesFaceOutwardAtEveryLevel) {
  for (MeshId id : {MeshId::Box, MeshId::Sphere, MeshId::Cylinder})
    for (int level = 0; level < kDetailLevels; ++level) {
      SCOPED_TRACE("mesh " + std::to_string(int(id)) + " level " + std::to_string(level));
      const MeshData m = buildPrimitive(id, level);
      const uint32_t n = uint32_t(m.vertices.size() / 6);
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      float area = 0;
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        ASSERT_TRUE(a < n && b < n && c < n);
        const Vec3 pa = vertexAt(m, a), pb = vertexAt(m, b), pc = vertexAt(m, c);
        const Vec3 face = glm::cross(pb - pa, pc - pa);
        // No zero-area triangle (they cost the rasteriser and show nothing).
        ASSERT_GT(glm::length(face), 1e-6f) << "triangle " << t / 3;
        // Counter-clockwise seen from outside: the face points away from the centre, as do its
        // vertex normals (the convex primitives are centred on the origin).
        const Vec3 mid = (pa + pb + pc) / 3.f;
        EXPECT_GT(glm::dot(face, mid), 0) << "triangle " << t / 3;
        for (uint32_t v : {a, b, c}) EXPECT_GT(glm::dot(normalAt(m, v), face), 0) << "triangle " << t / 3;
        area += glm::length(face) * 0.5f;
      }
      // The surface is whole: a sphere of diameter 1 has area pi, a cylinder of diameter and
      // height 1 has 1.5 pi, the unit box 6. Coarser levels fall short of the round surface (the
      // coarsest sphere, an octahedron, has 55 % of the sphere's area).
      const float expected = id == MeshId::Box ? 6.f : id == MeshId::Sphere ? 3.14159f : 4.71239f;
      constexpr float kShortBy[kDetailLevels] = {0.08f, 0.1f, 0.3f, 0.5f};
      EXPECT_NEAR(area, expected, expected * (id == MeshId::Box ? 1e-4f : kShortBy[level]));
      EXPECT_LT(area, expected * 1.0001f);
    }
}

TEST(MeshBuilder, RoundPrimitivesGetCoarserWithTheLevelAndStayOnTheirSurface) {
  for (MeshId id : {MeshId::Sphere, MeshId::Cylinder, MeshId::Capsule}) {
    for (int level = 1; level < kDetailLevels; ++level) EXPECT_LT(triangles(id, level), triangles(id, level - 1));
    // Levels outside the range clamp to the nearest one.
    EXPECT_EQ(triangles(id, -3), triangles(id, 0));
    EXPECT_EQ(triangles(id, kDetailLevels + 2), triangles(id, kDetailLevels - 1));
  }
  for (MeshId id : {MeshId::Box, MeshId::Plane, MeshId::Disc}) EXPECT_EQ(triangles(id, 2), triangles(id, 0));
  for (int level = 0; level < kDetailLevels; ++level) {
    const MeshData s = buildPrimitive(MeshId::Sphere, level);
    for (uint32_t i = 0; i < s.vertices.size() / 6; ++i) {
      EXPECT_NEAR(glm::length(vertexAt(s, i)), 0.5f, 1e-5f);
      EXPECT_NEAR(glm::length(normalAt(s, i)), 1.f, 1e-5f);
    }
    // A capsule's body, stretched by half a unit each way, lies on the cylinder of its level:
    // each of its rim vertices (on the equator) on the cylinder's end circle at its own end,
    // with the cylinder's outward normal.
    const MeshData cap = buildPrimitive(MeshId::Capsule, level);
    const MeshData c = buildPrimitive(MeshId::Cylinder, level);
    int rim = 0;
    for (uint32_t i = 0; i < cap.vertices.size() / 6; ++i) {
      const Vec3 p = vertexAt(cap, i);
      if (std::fabs(p.y) > 1e-6f) continue;
      ++rim;
      const Vec3 stretched = p + Vec3(0, 0.5f * cap.ends[i], 0);
      bool onCylinder = false;
      for (uint32_t j = 0; j < c.vertices.size() / 6 && !onCylinder; ++j)
        onCylinder = glm::length(vertexAt(c, j) - stretched) < 1e-5f && glm::length(normalAt(c, j) - normalAt(cap, i)) < 1e-5f;
      EXPECT_TRUE(onCylinder) << "rim vertex " << i;
    }
    EXPECT_GE(rim, 8);
    for (uint32_t i = 0; i < c.vertices.size() / 6; ++i) {
      const Vec3 p = vertexAt(c, i);
      EXPECT_NEAR(std::fabs(p.y), 0.5f, 1e-5f);
      EXPECT_LE(std::hypot(p.x, p.z), 0.5f + 1e-5f);
    }
  }
}

// A box's faces towards an octant are the three whose normals point into it, with their own four
// vertices each; an octant's faces and the opposite one's make the whole box.
TEST(MeshBuilder, BoxFacesTowardsAnOctant) {
  const MeshData box = buildPrimitive(MeshId::Box);
  for (int octant = 0; octant < 8; ++octant) {
    SCOPED_TRACE("octant " + std::to_string(octant));
    const Vec3 side((octant & 1) ? 1 : -1, (octant & 2) ? 1 : -1, (octant & 4) ? 1 : -1);
    const MeshData m = buildBoxFaces(octant), other = buildBoxFaces(7 - octant);
    ASSERT_EQ(m.vertices.size(), 12u * 6);
    ASSERT_EQ(m.indices.size(), 6u * 3);
    for (uint32_t i : m.indices) ASSERT_LT(i, 12u);
    std::vector<Vec3> normals;
    for (uint32_t i = 0; i < 12; ++i) {
      const Vec3 n = normalAt(m, i), p = vertexAt(m, i);
      EXPECT_NEAR(glm::dot(n, side), 1.f, 1e-6f) << "vertex " << i;
      EXPECT_NEAR(glm::dot(p, n), 0.5f, 1e-6f) << "vertex " << i << " off its face";
      normals.push_back(n);
    }
    for (size_t t = 0; t < m.indices.size(); t += 3) {  // wound as the whole box's
      const Vec3 a = vertexAt(m, m.indices[t]), b = vertexAt(m, m.indices[t + 1]), c = vertexAt(m, m.indices[t + 2]);
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), normalAt(m, m.indices[t])), 0);
    }
    for (uint32_t i = 0; i < 12; ++i) normals.push_back(normalAt(other, i));
    for (uint32_t i = 0; i < 24; ++i)  // together: the whole box's normals, four of each
      EXPECT_EQ(std::count(normals.begin(), normals.end(), normalAt(box, i)), 4) << "box vertex " << i;
  }
}

// Software GL shades each vertex of an instance once: the round meshes share each vertex among its
// triangles (none doubled at a seam or a pole), and every vertex is used.
TEST(MeshBuilder, SpheresAndCapsulesShareTheirVertices) {
  for (MeshId id : {MeshId::Sphere, MeshId::Capsule})
    for (int level = 0; level < kDetailLevels; ++level) {
      SCOPED_TRACE("mesh " + std::to_string(int(id)) + " level " + std::to_string(level));
      const MeshData m = buildPrimitive(id, level);
      const uint32_t n = uint32_t(m.vertices.size() / 6);
      for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j) {
          const bool sameEnd = m.ends.empty() || m.ends[i] == m.ends[j];
          EXPECT_FALSE(sameEnd && glm::length(vertexAt(m, i) - vertexAt(m, j)) < 1e-5f &&
                       glm::length(normalAt(m, i) - normalAt(m, j)) < 1e-5f)
              << "vertices " << i << " and " << j;
        }
      std::vector<bool> used(n);
      for (uint32_t i : m.indices) used[i] = true;
      EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    }
}

// One capsule mesh draws every length: its vertices moved to their ends by a stretch, it is a
// closed surface facing outwards, of the sphere's area plus the straight part's side, at every
// level; unstretched it lies on the sphere.
TEST(MeshBuilder, CapsuleIsClosedAndOutwardAtAnyStretch) {
  for (int level = 0; level < kDetailLevels; ++level)
    for (float stretch : {0.f, 0.25f, 1.5f}) {
      SCOPED_TRACE("level " + std::to_string(level) + " stretch " + std::to_string(stretch));
      const MeshData m = buildPrimitive(MeshId::Capsule, level);
      const uint32_t n = uint32_t(m.vertices.size() / 6);
      ASSERT_EQ(m.ends.size(), n);
      std::vector<Vec3> p(n);
      for (uint32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(m.ends[i] == 1.f || m.ends[i] == -1.f);
        const Vec3 v = vertexAt(m, i);
        EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
        EXPECT_GE(v.y * m.ends[i], -1e-6f) << "vertex " << i << " on the other end's half";
        p[i] = v + Vec3(0, m.ends[i] * stretch, 0);
      }
      // Closed: welded by position, every edge is shared by exactly two triangles, once each way.
      auto weld = [&](uint32_t i) {
        for (uint32_t j = 0; j < n; ++j)
          if (glm::length(p[j] - p[i]) < 1e-5f) return j;
        return i;
      };
      std::map<std::pair<uint32_t, uint32_t>, int> edges;
      float area = 0;
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        ASSERT_TRUE(a < n && b < n && c < n);
        const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (stretch == 0 && glm::length(face) < 1e-6f) continue;  // the tube, closed to nothing
        ASSERT_GT(glm::length(face), 1e-6f) << "triangle " << t / 3;
        const Vec3 mid = (p[a] + p[b] + p[c]) / 3.f;
        const Vec3 axis(0, std::clamp(mid.y, -stretch, stretch), 0);
        EXPECT_GT(glm::dot(face, mid - axis), 0) << "triangle " << t / 3;
        for (uint32_t v : {a, b, c}) EXPECT_GT(glm::dot(normalAt(m, v), face), 0) << "triangle " << t / 3;
        area += glm::length(face) * 0.5f;
        const uint32_t w[3] = {weld(a), weld(b), weld(c)};
        for (int e = 0; e < 3; ++e) ++edges[{w[e], w[(e + 1) % 3]}];
      }
      for (const auto& [e, k] : edges) {
        EXPECT_EQ(k, 1) << "edge " << e.first << "-" << e.second;
        EXPECT_EQ(edges.count({e.second, e.first}), 1u) << "open edge " << e.first << "-" << e.second;
      }
      constexpr float kShortBy[kDetailLevels] = {0.08f, 0.1f, 0.3f, 0.5f};
      const float expected = 3.14159f * (1 + 2 * stretch);
      EXPECT_NEAR(area, expected, expected * kShortBy[level]);
      EXPECT_LT(area, expected * 1.0001f);
    }
}
}  // namespace
