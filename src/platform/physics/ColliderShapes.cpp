// Bullet shapes made from collider components, with the object's world scale baked in.
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(float f) { return std::isfinite(f); }

void warn(const Collider& c, const std::string& what) {
  Log::write(c.type().name + " on '" + c.object().path() + "': " + what);
}

// Smallest extent a shape may have, so that Bullet never gets a degenerate shape.
constexpr float kMinExtent = 1e-4f;
}  // namespace

// Takes the lengths of the matrix's first three columns, so a mirrored axis loses its sign: a
// scale of -2 gives 2.
Vec3 axisScale(const Mat4& m) {
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

// The centre goes through the whole matrix, so scale moves it too: centre (1, 0, 0) at scale 2
// lies 2 units from the object's origin. The shape's own scaling is left to `buildShape`.
btTransform colliderPose(const Collider& c, const SceneObject& o) {
  const Mat4& m = o.worldMatrix();
  const Vec3 p = Vec3(m * Vec4(c.center, 1));
  return btTransform(bt(o.rotation()), bt(p));
}

// Refills the record from its collider and returns false, with `shape` left null, when the
// collider cannot be used. The scale used is kept in `builtScale` even then.
bool buildShape(ColliderRec& r) {
  const Collider& c = *r.collider;
  const SceneObject& o = *r.object;
  const Vec3 s = axisScale(o.worldMatrix());
  r.builtScale = bt(s);
  r.isTrigger = c.isTrigger;
  // The shape goes before the mesh data because a mesh shape points into it.
  r.shape.reset();
  r.mesh.reset();
  r.geom = ShapeGeom{};
  if (!finite(s) || !finite(c.center)) {
    warn(c, "transform or center is not a finite number; collider ignored");
    return false;
  }
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
    Vec3 size = b->size;
    if (!finite(size)) {
      warn(c, "size is not a finite number; collider ignored");
      return false;
    }
    if (size.x <= 0 || size.y <= 0 || size.z <= 0) warn(c, "size must be positive; using its absolute value");
    // A zero side still gets some thickness: size (2, 0, 4) at scale 1 gives half extents (1,
    // 0.0001, 2).
    const Vec3 half = glm::max(glm::abs(size) * s * 0.5f, Vec3(kMinExtent));
    r.geom.kind = ShapeKind::Box;
    r.geom.half = bt(half);
    auto box = std::make_unique<btBoxShape>(bt(half));
    // Keep the margin inside thin boxes so that contact geometry matches the box.
    box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
    r.shape = std::move(box);
    return true;
  }
  if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
    // The finite test is needed beside the sign test, as NaN <= 0 is false.
    if (!finite(sp->radius) || sp->radius <= 0) {
      warn(c, "radius must be a positive number; collider ignored");
      return false;
    }
    // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    const float rad = std::max(sp->radius * std::max(s.x, std::max(s.y, s.z)), kMinExtent);
    r.geom.kind = ShapeKind::Sphere;
    r.geom.radius = rad;
    r.shape = std::make_unique<btSphereShape>(rad);
    return true;
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    if (!finite(cap->radius) || !finite(cap->height) || cap->radius <= 0) {
      warn(c, "radius must be a positive number; collider ignored");
      return false;
    }
    const float rad = std::max(cap->radius * std::max(s.x, s.z), kMinExtent);
    // Height includes both caps and runs along y. Radius 0.5 and height 2 at scale (1, 2, 1) give
    // total 4 and `halfSeg` 1.5; Bullet is passed 3, the distance between the cap centres.
    const float total = std::max(cap->height * s.y, 0.f);
    const float halfSeg = std::max(total * 0.5f - rad, 0.f);  // shorter than its diameter: a sphere
    r.geom.kind = ShapeKind::Capsule;
    r.geom.radius = rad;
    r.geom.halfSegment = halfSeg;
    r.shape = std::make_unique<btCapsuleShape>(rad, 2 * halfSeg);
    return true;
  }
  if (auto* m = dynamic_cast<const MeshCollider*>(&c)) {
    // Built locally and handed to the record only on success, so the early returns below leave
    // `r.mesh` empty.
    auto data = std::make_unique<MeshData>();
    data->vertices.reserve(m->vertices.size());
    for (const Vec3& v : m->vertices) {
      if (!finite(v)) {
        warn(c, "a vertex is not a finite number; collider ignored");
        return false;
      }
      data->vertices.push_back(bt(v * s));  // the centre offset is in the collider's pose
    }
    if (m->indices.size() % 3 != 0) warn(c, "index count is not a multiple of 3; the last partial triangle is dropped");
    const int nv = int(data->vertices.size());
    size_t dropped = 0;
    // Seven indices give two triangles, and an empty list gives none.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const int a = m->indices[i], b = m->indices[i + 1], d = m->indices[i + 2];
      if (a < 0 || b < 0 || d < 0 || a >= nv || b >= nv || d >= nv) {
        ++dropped;
        continue;
      }
      data->indices.insert(data->indices.end(), {a, b, d});
    }
    if (dropped) warn(c, std::to_string(dropped) + " triangle(s) with an index out of range dropped");
    if (data->indices.empty()) {
      warn(c, "no triangles; collider ignored");
      return false;
    }
    // Bullet keeps pointers into both vectors instead of copying them, so they must not be resized
    // afterwards and must live as long as the shape. A kept triangle proves there is at least one
    // vertex, which makes `vertices[0]` valid here.
    data->array = std::make_unique<btTriangleIndexVertexArray>(
        int(data->indices.size() / 3), data->indices.data(), int(3 * sizeof(int)), nv,
        const_cast<btScalar*>(&data->vertices[0][0]), int(sizeof(btVector3)));
    r.geom.kind = ShapeKind::Mesh;
    r.shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
    // Moving the pointer leaves the data at its address, so the shape's reference to the array
    // still holds.
    r.mesh = std::move(data);
    return true;
  }
  warn(c, "unknown collider kind; collider ignored");
  return false;
}
}  // namespace engine::physics
