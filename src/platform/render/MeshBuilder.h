#pragma once
// Unit primitives as vertex arrays (position + normal), headless. Box: 1x1x1 centred; sphere:
// diameter 1; cylinder: diameter 1, height 1, centred; plane: 1x1 in XZ facing +Y; disc: radius
// 0.5 in XZ (blob shadows); capsule: a sphere of diameter 1 split at its equator, each half
// flagged with its end, joined at their rims by a tube of no length, which the instance's stretch
// opens (the vertex shader moves each end).
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

namespace engine {
struct MeshData {
  std::vector<float> vertices;  // x y z nx ny nz
  std::vector<uint32_t> indices;
  std::vector<float> ends;  // capsule only: per vertex, the end (-1 or +1) its stretch moves it to
};
/// Tessellation levels of the round primitives (sphere, cylinder, capsule): 0 full, then
/// coarser, for things that cover few pixels (14, 10, 6 and 4 segments round). Other primitives
/// have one level.
constexpr int kDetailLevels = 4;
MeshData buildPrimitive(MeshId id, int level = 0);
/// The unit box's three faces towards one octant: bit 0 of `octant` picks +X (else -X), bit 1 +Y,
/// bit 2 +Z. An eye in that octant of a box's frame sees no other face of it.
MeshData buildBoxFaces(int octant);
/// Flat-shaded triangles of a collider mesh (one normal per face).
MeshData buildTriangleMesh(const std::vector<Vec3>& verts, const std::vector<int>& indices);
}  // namespace engine
