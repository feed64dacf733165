#include "platform/render/SceneGather.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/Physics.h"
#include "platform/render/HumanoidPose.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {
bool startsWithNoCase(const std::string& s, const char* p) {
  const size_t n = std::strlen(p);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(p[i]))) return false;
  return true;
}
Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1);
  return m;
}
Mat4 scaled(const Mat4& m, const Vec3& center, const Vec3& s) {
  Mat4 r = m;
  r[3] = m * Vec4(center, 1);
  r[0] *= s.x;
  r[1] *= s.y;
  r[2] *= s.z;
  return r;
}
uint32_t hashName(const std::string& s, const Vec3& p) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  // Unsigned arithmetic: the mix may wrap, which is fine for a hash (a signed product may not).
  h ^= uint32_t(int(p.x * 3)) * 73856093u ^ uint32_t(int(p.z * 3)) * 19349663u;
  return h;
}
SceneObject* findHips(SceneObject& o) {
  if (auto* h = o.findChild("mixamorig:Hips")) return h;
  for (auto* c : o.children())  // an armature object between the model and its hips
    if (auto* h = c->findChild("mixamorig:Hips")) return h;
  return nullptr;
}
}  // namespace

void colliderLook(const SceneObject& o, Vec4& color, Pattern& pattern) {
  const std::string& n = o.name();
  pattern = Pattern::None;
  const uint32_t h = hashName(n, o.position());
  if (startsWithNoCase(n, "Building")) {
    static const Vec4 kConcrete[] = {{0.78f, 0.74f, 0.68f, 1}, {0.64f, 0.68f, 0.74f, 1}, {0.80f, 0.62f, 0.50f, 1},
                                     {0.70f, 0.70f, 0.66f, 1}, {0.58f, 0.62f, 0.70f, 1}, {0.86f, 0.80f, 0.66f, 1}};
    color = kConcrete[h % 6];
    pattern = Pattern::Windows;
  } else if (startsWithNoCase(n, "grilling")) {
    color = {0.36f, 0.40f, 0.46f, 1};
    pattern = Pattern::Stripes;
  } else if (startsWithNoCase(n, "SC_Prop_Construction")) {
    color = {0.95f, 0.70f, 0.15f, 1};
    pattern = Pattern::Stripes;
  } else if (startsWithNoCase(n, "SC_Prop_Roof_Entrance")) {
    color = {0.72f, 0.36f, 0.28f, 1};
  } else if (o.layer() == 12) {  // slide group
    color = {0.95f, 0.38f, 0.20f, 1};
    pattern = Pattern::Stripes;
  } else if (o.layer() == 13) {  // vault obstacles
    color = {0.25f, 0.62f, 0.70f, 1};
  } else if (o.layer() == 11) {  // boost pads
    color = {0.30f, 1.00f, 0.55f, 1};
    pattern = Pattern::Stripes;
  } else if (o.layer() == 14) {  // finish
    color = {1, 1, 1, 0.55f};
    pattern = Pattern::Checker;
  } else if (n == "billboard_mesh") {
    color = {0.30f, 0.80f, 1.00f, 0.35f};
  } else {
    color = {0.70f, 0.70f, 0.72f, 1};
  }
}

struct SceneGather::Ctx {
  DrawList* out;
  World* world;
  std::vector<SceneObject*> shadowCasters;
};

void SceneGather::gather(World& w, float realDt, DrawList& out) {
  out.clear();
  Ctx c{&out, &w, {}};
  for (SceneObject* r : w.roots())
    if (r->activeSelf() && !r->isRemoving()) visit(*r, nullptr, nullptr, c);
  for (SceneObject* o : c.shadowCasters) addShadow(*o, c);
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
  particles_.step(realDt, w.clock().timeScale() > 0, out.particles);
}

void SceneGather::visit(SceneObject& o, const Mat4* posedParent, const Animator* rig, Ctx& c) {
  if (!o.activeSelf()) return;
  if (o.get<Canvas>()) return;  // screen-space UI: drawn by the UI pass
  // Pose of a humanoid model: computed once at the model, applied to every bone below it.
  thread_local std::vector<Pose> poseStack;
  Mat4 m;
  if (posedParent) {
    Quat r = o.localRotation();
    Vec3 p = o.localPosition();
    const Bone b = boneFromName(o.name());
    if (b != Bone::None && !poseStack.empty()) {
      r = poseStack.back()[b] * r;
      if (b == Bone::Hips) p += poseStack.back().hipsOffset;
    }
    m = *posedParent * trs(p, r, o.localScale());
  } else {
    m = o.worldMatrix();
  }

  bool pushed = false;
  if (auto* anim = o.get<Animator>()) {
    if (findHips(o)) {
      poseStack.push_back(computePose(*anim, anim->stateTime()));
      pushed = true;
      rig = anim;
    }
  }
  const bool posed = pushed || posedParent;

  if (o.get<Shape>())
    addShape(o, m, c);
  else if (!o.get<Rigidbody>())
    addColliders(o, m, c);
  if (o.get<Rigidbody>() || (o.get<Shape>() && o.get<Shape>()->castShadow)) c.shadowCasters.push_back(&o);
  if (auto* t = o.get<Text>()) c.out->labels.push_back({t, Vec3(m[3]), groupAlpha(o)});
  for (auto* fx : o.getAll<ParticleEffect>())
    if (fx->isLive()) particles_.touch(*fx, Vec3(m[3]), Vec3(m[2]));
  if (auto* cam = o.get<Camera>(); cam && cam->isLive()) {
    CameraView v;
    v.camera = cam;
    v.position = Vec3(m[3]);
    v.rotation = o.rotation();
    v.fov = cam->fieldOfView;
    v.nearPlane = cam->nearPlane;
    v.farPlane = cam->farPlane;
    v.depth = cam->depth;
    v.viewport = cam->viewport;
    v.portraitViewport = cam->portraitViewport;
    v.portraitFov = cam->portraitFieldOfView;
    v.clearColor = cam->clearColor;
    v.clearDepthOnly = cam->clearDepthOnly;
    c.out->cameras.push_back(v);
  }
  if (auto* env = o.get<Environment>(); env && env->isLive()) {
    EnvParams& e = c.out->env;
    const float len = glm::length(env->sunDirection);
    e.sunDir = len > 1e-5f ? env->sunDirection / len : Vec3(0, -1, 0);
    e.sunColor = env->sunColor;
    e.ambient = env->ambient;
    e.skyTop = env->skyTop;
    e.skyHorizon = env->skyHorizon;
    e.fogColor = env->fogColor;
    e.fogStart = env->fogStart;
    e.fogEnd = std::max(env->fogEnd, env->fogStart + 1);
  }
  for (SceneObject* ch : o.children())
    if (!ch->isRemoving()) visit(*ch, posed ? &m : nullptr, rig, c);
  if (pushed) poseStack.pop_back();
}

void SceneGather::addShape(SceneObject& o, const Mat4& m, Ctx& c) {
  for (Shape* s : o.getAll<Shape>()) {
    if (!s->enabled()) continue;
    Instance in;
    in.color = s->color;
    in.extra = Vec4(clampf(s->emissive, 0, 1), 0, 0, 0);
    auto& bucket = s->color.w < 0.99f ? c.out->transparent : c.out->opaque;
    const Vec3 sz = s->size;
    if (s->mesh == "sphere") {
      in.model = scaled(m, s->center, Vec3(sz.x));
      bucket[int(MeshId::Sphere)].push_back(in);
    } else if (s->mesh == "cylinder") {
      in.model = scaled(m, s->center, Vec3(sz.x, sz.y, sz.x));
      bucket[int(MeshId::Cylinder)].push_back(in);
    } else if (s->mesh == "capsule") {
      const float body = std::max(0.f, sz.y - sz.x);
      in.model = scaled(m, s->center, Vec3(sz.x, body, sz.x));
      if (body > 0) bucket[int(MeshId::Cylinder)].push_back(in);
      for (float sgn : {-1.f, 1.f}) {
        in.model = scaled(m, s->center + Vec3(0, sgn * body * 0.5f, 0), Vec3(sz.x));
        bucket[int(MeshId::Sphere)].push_back(in);
      }
    } else if (s->mesh == "plane") {
      in.model = scaled(m, s->center, Vec3(sz.x, 1, sz.z > 0 ? sz.z : sz.y));
      bucket[int(MeshId::Plane)].push_back(in);
    } else {
      in.model = scaled(m, s->center, sz);
      bucket[int(MeshId::Box)].push_back(in);
    }
  }
}

void SceneGather::addColliders(SceneObject& o, const Mat4& m, Ctx& c) {
  for (Collider* col : o.getAll<Collider>()) {
    if (!col->enabled()) continue;
    Vec4 color;
    Pattern pat;
    colliderLook(o, color, pat);
    if (o.name() == "VerticalFog") {
      // The fog below the roofs: a wide cloud layer at the top of the volume.
      auto* box = dynamic_cast<BoxCollider*>(col);
      const Vec3 half = box ? box->size * 0.5f : Vec3(0.5f);
      const Vec3 top = Vec3(m * Vec4(col->center + Vec3(0, half.y, 0), 1));
      Instance in;
      in.model = glm::translate(Mat4(1), top) * glm::scale(Mat4(1), Vec3(1200, 1, 1200));
      in.color = c.out->env.fogColor;
      in.color.w = 0.92f;
      in.extra = Vec4(0.5f, float(Pattern::Fog), 0, 0);
      c.out->transparent[int(MeshId::Plane)].push_back(in);
      c.out->haveFogPlane = true;
      c.out->fogPlaneY = std::max(c.out->fogPlaneY, top.y);
      continue;
    }
    const bool visibleTrigger = o.layer() == 14 || o.name() == "billboard_mesh";
    if (col->isTrigger && !visibleTrigger) continue;
    Instance in;
    in.color = color;
    in.extra = Vec4(o.layer() == 11 || o.name() == "billboard_mesh" ? 0.45f : 0.f, float(pat), 0, 0);
    auto& bucket = color.w < 0.99f ? c.out->transparent : c.out->opaque;
    if (auto* b = dynamic_cast<BoxCollider*>(col)) {
      in.model = scaled(m, col->center, b->size);
      bucket[int(MeshId::Box)].push_back(in);
    } else if (auto* s = dynamic_cast<SphereCollider*>(col)) {
      in.model = scaled(m, col->center, Vec3(s->radius * 2));
      bucket[int(MeshId::Sphere)].push_back(in);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
      const float d = cap->radius * 2, body = std::max(0.f, cap->height - d);
      in.model = scaled(m, col->center, Vec3(d, body, d));
      if (body > 0) bucket[int(MeshId::Cylinder)].push_back(in);
      for (float sgn : {-1.f, 1.f}) {
        in.model = scaled(m, col->center + Vec3(0, sgn * body * 0.5f, 0), Vec3(d));
        bucket[int(MeshId::Sphere)].push_back(in);
      }
    } else if (auto* mc = dynamic_cast<MeshCollider*>(col)) {
      if (mc->indices.size() < 3 || mc->vertices.empty()) continue;
      MeshDraw d;
      d.mesh = mc;
      d.key = (uint64_t(mc->handleId().serial) << 32) | mc->handleId().index;
      in.model = scaled(m, col->center, Vec3(1));
      d.inst = in;
      c.out->meshes.push_back(d);
    }
  }
}

void SceneGather::addShadow(SceneObject& o, Ctx& c) {
  const Vec3 p = o.position();
  RaycastHit hit;
  constexpr float kReach = 25;
  uint32_t mask = kDefaultRayMask & ~(1u << 14);
  if (!Physics::raycast(p + Vec3(0, 0.2f, 0), Vec3(0, -1, 0), kReach, hit, mask)) return;
  if (hit.object && hit.object->name() == "VerticalFog") return;
  const float h = std::max(0.f, p.y - hit.point.y);
  Instance in;
  const float r = 0.75f + h * 0.04f;
  in.model = glm::translate(Mat4(1), hit.point + Vec3(0, 0.03f, 0)) * glm::scale(Mat4(1), Vec3(r * 2, 1, r * 2));
  in.color = Vec4(0, 0, 0, 0.55f * (1 - h / kReach));
  c.out->shadows.push_back(in);
}

void DrawList::clear() {
  for (auto& v : opaque) v.clear();
  for (auto& v : transparent) v.clear();
  meshes.clear();
  shadows.clear();
  particles.clear();
  cameras.clear();
  labels.clear();
  env = EnvParams();
  haveFogPlane = false;
  fogPlaneY = -1e9f;
}

size_t DrawList::instanceCount() const {
  size_t n = meshes.size() + shadows.size() + particles.size();
  for (auto& v : opaque) n += v.size();
  for (auto& v : transparent) n += v.size();
  return n;
}

Mat4 CameraView::viewProj(float aspect) const {
  const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
  // The scene looks along +Z; GL looks along -Z.
  const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
  const float vfov = aspect < 1 && portraitFov > 0 ? portraitFov : fov;
  const Mat4 proj = glm::perspective(glm::radians(clampf(vfov, 5, 170)), aspect > 0 ? aspect : 1.f,
                                     std::max(nearPlane, 0.01f), std::max(farPlane, nearPlane + 1));
  return proj * view;
}
}  // namespace engine
