#include "platform/render/SceneGather.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/gfx/Presentation.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/Physics.h"
#include "platform/render/HumanoidPose.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {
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
// A capsule along local Y of diameter `d` whose straight part is `body` long: one instance of
// the capsule mesh, the straight part kept as its stretch (in diameters, half of it each way).
void addCapsule(std::vector<Instance>* bucket, Instance in, const Mat4& m, const Vec3& center, float d, float body) {
  in.model = scaled(m, center, Vec3(d));
  in.model[1].w = d > 0 && body > 0 ? body * 0.5f / d : 0.f;
  bucket[int(MeshId::Capsule)].push_back(in);
}
// A capsule's body alone as a closed cylinder (its outline; nothing when it has no body).
bool capsuleBody(Instance& in) {
  const float stretch = in.model[1].w;
  in.model[1] = Vec4(Vec3(in.model[1]) * (2 * stretch), 0);
  return stretch > 0;
}
SceneObject* findHips(SceneObject& o, const PoseSet& set) {
  const std::string hips = set.bonePrefix + "Hips";
  if (auto* h = o.findChild(hips)) return h;
  for (auto* c : o.children())  // an armature object between the model and its hips
    if (auto* h = c->findChild(hips)) return h;
  return nullptr;
}
// How fast the body that carries a posed model (on the model or an ancestor) moves down, units/s.
float sinkSpeed(const SceneObject& model) {
  for (const SceneObject* o = &model; o; o = o->parent())
    if (const auto* body = o->get<Rigidbody>()) return -body->velocity().y;
  return 0;
}
}  // namespace

const Look& colliderLook(const SceneObject& o, Vec4& color) {
  const Look& look = presentation().lookOf(o);
  const size_t n = look.palette.size();
  color = n == 0 ? Vec4(0.70f, 0.70f, 0.72f, 1) : n == 1 ? look.palette[0] : look.palette[hashName(o.name(), o.position()) % n];
  return look;
}

struct SceneGather::Ctx {
  DrawList* out;
  World* world;
  std::vector<SceneObject*> shadowCasters;
  std::vector<Aabb> anchors;  // world boxes the backdrop city keeps clear of
  int outlining = 0;          // inside the registered outlined object
  const PoseHold* hold = nullptr;  // the innermost pose hold above the object visited
  Vec3 offset{0};                  // the holds' offsets, summed
  // What each outermost body drew (index ranges into the draw list's vectors), so that the near
  // fade can take it back once the cameras are known.
  struct Drawn {
    size_t from, to;
  };
  struct BodyDraw {
    Vec3 at;
    size_t caster;  // its index in shadowCasters
    Drawn opaque[kMeshCount], transparent[kMeshCount], outlined[kMeshCount], labels;
  };
  bool fading = false;      // the game registered a near fade
  bool inBody = false;      // inside an outermost body's tree
  bool haveFocus = false;
  Vec3 focus{0};            // where the focus object is drawn
  std::vector<BodyDraw> bodies;
  std::vector<float> casterAlpha;  // by shadowCasters index
};

void SceneGather::gather(World& w, float realDt, DrawList& out) {
  out.clear();
  Ctx c{&out, &w, {}, {}, 0, nullptr, Vec3(0)};
  c.fading = !presentation().nearFadeFocus().empty() && presentation().nearFadeDistance() > 0;
  out.canvasesWalked = true;
  for (SceneObject* r : w.roots())
    if (r->activeSelf() && !r->isRemoving()) visit(*r, nullptr, nullptr, c);
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
  c.casterAlpha.assign(c.shadowCasters.size(), 1.f);
  fadeNearCamera(c);
  for (size_t i = 0; i < c.shadowCasters.size(); ++i) addShadow(*c.shadowCasters[i], c, c.casterAlpha[i]);
  addBackdrop(c);
  particles_.step(realDt, w.clock().timeScale() > 0, out.particles);
}

unsigned SceneGather::kindsOf(const Component& comp) {
  const std::type_info* t = &typeid(comp);
  if (auto it = kinds_.find(t); it != kinds_.end()) return it->second;
  const Component* p = &comp;
  unsigned k = 0;
  if (dynamic_cast<const Canvas*>(p)) k |= kCanvas;
  if (dynamic_cast<const Animator*>(p)) k |= kAnimator;
  if (dynamic_cast<const Shape*>(p)) k |= kShape;
  if (dynamic_cast<const Rigidbody*>(p)) k |= kBody;
  if (dynamic_cast<const Text*>(p)) k |= kText;
  if (dynamic_cast<const Sign*>(p)) k |= kSign;
  if (dynamic_cast<const Camera*>(p)) k |= kCamera;
  if (dynamic_cast<const Environment*>(p)) k |= kEnvironment;
  if (dynamic_cast<const ParticleEffect*>(p)) k |= kEffect;
  if (dynamic_cast<const PoseHold*>(p)) k |= kHold;
  kinds_.emplace(t, k);
  return k;
}

void SceneGather::visit(SceneObject& o, const Mat4* posedParent, const Animator* rig, Ctx& c) {
  if (!o.activeSelf()) return;
  // What the object carries, in one pass over its components (the first of each kind, as get<T>
  // finds it): the walk meets every object of the scene each frame.
  Canvas* canvas = nullptr;
  Animator* animator = nullptr;
  Shape* shape = nullptr;
  Rigidbody* body = nullptr;
  Text* text = nullptr;
  Sign* sign = nullptr;
  Camera* camera = nullptr;
  Environment* environment = nullptr;
  PoseHold* hold = nullptr;
  bool effects = false;
  for (const auto& comp : o.components()) {
    if (comp->isRemoved()) continue;
    const unsigned k = kindsOf(*comp);
    if (!k) continue;
    Component* p = comp.get();
    auto first = [&](auto*& slot, unsigned bit) {
      if ((k & bit) && !slot) slot = dynamic_cast<std::remove_reference_t<decltype(slot)>>(p);
    };
    first(canvas, kCanvas);
    first(animator, kAnimator);
    first(shape, kShape);
    first(body, kBody);
    first(text, kText);
    first(sign, kSign);
    first(camera, kCamera);
    first(environment, kEnvironment);
    first(hold, kHold);
    effects |= (k & kEffect) != 0;
  }
  if (canvas) {  // screen-space UI: drawn by the UI pass
    c.out->canvases.push_back(&o);
    return;
  }
  // A pose hold here reaches everything drawn under this object.
  const PoseHold* outerHold = c.hold;
  const Vec3 outerOffset = c.offset;
  if (hold && hold->enabled()) {
    c.hold = hold;
    c.offset += hold->offset;
  }
  // Pose of a humanoid model: computed once at the model, applied to every bone below it.
  struct Posed {
    Pose pose;
    const PoseSet* set;
  };
  thread_local std::vector<Posed> poseStack;
  Mat4 m;
  if (posedParent) {
    Quat r = o.localRotation();
    Vec3 p = o.localPosition();
    const Bone b = poseStack.empty() ? Bone::None : boneFromName(o.name(), poseStack.back().set->bonePrefix);
    if (b != Bone::None) {
      r = poseStack.back().pose[b] * r;
      if (b == Bone::Hips) p += poseStack.back().pose.hipsOffset;
    }
    m = *posedParent * trs(p, r, o.localScale());
  } else {
    m = o.worldMatrix();
    m[3] += Vec4(c.offset, 0);  // a posed parent's matrix has it already
  }

  bool pushed = false;
  if (auto* anim = animator) {
    const PoseSet* set = presentation().posesOf(*anim);
    if (set && findHips(o, *set)) {
      PoseKind held;
      if (c.hold && poseKindFromName(c.hold->pose, held))
        poseStack.push_back({computePose(held, c.hold->time, 0, 0, 0), set});
      else
        poseStack.push_back({computePose(*anim, *set, anim->stateTime(), sinkSpeed(o)), set});
      pushed = true;
      rig = anim;
    }
  }
  const bool posed = pushed || posedParent;

  const bool outlined = !presentation().outlineName().empty() && o.name() == presentation().outlineName();
  c.outlining += outlined;
  if (c.fading && !c.haveFocus && o.name() == presentation().nearFadeFocus()) {
    c.haveFocus = true;
    c.focus = Vec3(m[3]);
  }
  // An outermost body: note where its drawing starts (it ends after its children).
  const bool bodyRoot = c.fading && body && !c.inBody;
  if (bodyRoot) {
    Ctx::BodyDraw d;
    d.at = Vec3(m[3]);
    d.caster = c.shadowCasters.size();  // pushed below: every body casts a shadow
    for (int i = 0; i < kMeshCount; ++i)
      d.opaque[i].from = c.out->opaque[i].size(), d.transparent[i].from = c.out->transparent[i].size(),
      d.outlined[i].from = c.out->outlined[i].size();
    d.labels.from = c.out->labels.size();
    c.bodies.push_back(d);
    c.inBody = true;
  }
  size_t firstOpaque[kMeshCount], firstTransparent[kMeshCount];
  if (outlined)
    for (int i = 0; i < kMeshCount; ++i) firstOpaque[i] = c.out->opaque[i].size(), firstTransparent[i] = c.out->transparent[i].size();
  if (shape) {
    size_t before[kMeshCount];
    for (int i = 0; i < kMeshCount; ++i) before[i] = c.out->opaque[i].size();
    addShape(o, m, c);
    if (c.outlining && posed) {  // the posed model's solid parts, not the markers about it
      // A capsule's outline is its body alone, closed: its caps sit in the joints, where the
      // neighbouring parts cover them, and would cost the most triangles.
      for (int i = 0; i < kMeshCount; ++i) {
        const auto from = c.out->opaque[i].begin() + long(before[i]), to = c.out->opaque[i].end();
        if (i != int(MeshId::Capsule)) {
          c.out->outlined[i].insert(c.out->outlined[i].end(), from, to);
          continue;
        }
        for (auto it = from; it != to; ++it)
          if (Instance body = *it; capsuleBody(body)) c.out->outlined[int(MeshId::Cylinder)].push_back(body);
      }
    }
  } else if (!body)
    addColliders(o, m, c);
  if (body || (shape && shape->castShadow)) c.shadowCasters.push_back(&o);
  if (text) c.out->labels.push_back({text, Vec3(m[3]), groupAlpha(o)});
  if (sign && sign->enabled() && !sign->text.empty()) c.out->signs.push_back({sign, m});
  if (effects)
    for (auto* fx : o.getAll<ParticleEffect>())
      if (fx->isLive()) particles_.touch(*fx, Vec3(m[3]), Vec3(m[2]));
  if (auto* cam = camera; cam && cam->isLive()) {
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
    v.portraitTilt = cam->portraitTilt;
    v.clearColor = cam->clearColor;
    v.clearDepthOnly = cam->clearDepthOnly;
    c.out->cameras.push_back(v);
  }
  if (auto* env = environment; env && env->isLive()) {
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
  if (bodyRoot) {
    Ctx::BodyDraw& d = c.bodies.back();
    for (int i = 0; i < kMeshCount; ++i)
      d.opaque[i].to = c.out->opaque[i].size(), d.transparent[i].to = c.out->transparent[i].size(),
      d.outlined[i].to = c.out->outlined[i].size();
    d.labels.to = c.out->labels.size();
    c.inBody = false;
  }
  if (pushed) poseStack.pop_back();
  c.hold = outerHold;
  c.offset = outerOffset;
  c.outlining -= outlined;
  if (outlined) {
    Aabb box{Vec3(1e30f), Vec3(-1e30f)};
    auto grow = [&](const std::vector<Instance>& v, size_t from) {
      for (size_t k = from; k < v.size(); ++k) {
        const Mat4& im = v[k].model;  // unit primitives span -0.5..0.5 on each axis
        const Vec3 reach =  // a capsule's stretch (model[1].w) reaches further along its axis
            (glm::abs(Vec3(im[0])) + glm::abs(Vec3(im[1])) * (1 + 2 * std::fabs(im[1].w)) + glm::abs(Vec3(im[2]))) * 0.5f;
        box.lo = glm::min(box.lo, Vec3(im[3]) - reach);
        box.hi = glm::max(box.hi, Vec3(im[3]) + reach);
      }
    };
    for (int i = 0; i < kMeshCount; ++i) grow(c.out->opaque[i], firstOpaque[i]), grow(c.out->transparent[i], firstTransparent[i]);
    if (box.lo.x <= box.hi.x) c.out->keepClear.push_back(box);
  }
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
      addCapsule(bucket, in, m, s->center, sz.x, body);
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
    const Look& look = colliderLook(o, color);
    if (look.cloudLayer) {
      // A wide cloud layer at the top of the volume (the fog below the roofs).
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
    if (col->isTrigger && !look.drawTrigger) continue;
    if (look.anchorsBackdrop && !col->isTrigger)
      if (auto* b = dynamic_cast<BoxCollider*>(col)) {
        // The box's world bounds: the centre plus its axes' reach along each world axis.
        const Vec3 center(m * Vec4(col->center, 1));
        const Vec3 reach = glm::abs(Vec3(m[0])) * (b->size.x * 0.5f) + glm::abs(Vec3(m[1])) * (b->size.y * 0.5f) +
                           glm::abs(Vec3(m[2])) * (b->size.z * 0.5f);
        c.anchors.push_back({center - reach, center + reach});
      }
    Instance in;
    in.color = color;
    in.extra = Vec4(look.emissive, float(look.pattern), 0, look.nearFade);
    auto& bucket = color.w < 0.99f ? c.out->transparent : c.out->opaque;
    if (auto* b = dynamic_cast<BoxCollider*>(col)) {
      in.model = scaled(m, col->center, b->size);
      bucket[int(MeshId::Box)].push_back(in);
    } else if (auto* s = dynamic_cast<SphereCollider*>(col)) {
      in.model = scaled(m, col->center, Vec3(s->radius * 2));
      bucket[int(MeshId::Sphere)].push_back(in);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
      const float d = cap->radius * 2, body = std::max(0.f, cap->height - d);
      addCapsule(bucket, in, m, col->center, d, body);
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

void SceneGather::addBackdrop(Ctx& c) {
  const BackdropStyle& style = presentation().backdrop();
  c.out->outlineColor = presentation().outlineColor();
  c.out->outlinePixels = presentation().outlinePixels();
  if (!style.enabled || c.anchors.empty()) return;
  const std::vector<BackdropBlock>& blocks = backdrop_.get(c.anchors, style);
  // Only what the first full-window camera can make out through the fog is handed on (up to 85 %
  // fog, where a block that appears is barely told from the sky); the far towers fade later, by
  // their haze.
  const CameraView* view = nullptr;
  for (const CameraView& v : c.out->cameras)
    if (v.full() && (!view || v.depth < view->depth)) view = &v;
  const float fogEnd = c.out->env.fogEnd, fogStart = c.out->env.fogStart;
  // The blocks as unit boxes' models, made again only when the city is laid out again; the
  // renderer merges them once per key into static meshes.
  if (backdrop_.builds() != backdropBuilds_) {
    static uint64_t generation = 0;
    backdropBuilds_ = backdrop_.builds();
    backdropKey_ = ++generation;
    backdropBoxes_.clear();
    for (const BackdropBlock& b : blocks) {
      Instance in;
      in.model = glm::translate(Mat4(1), b.center) * glm::scale(Mat4(1), b.size);
      in.color = b.color;
      in.extra = Vec4(0, b.pattern, b.haze, 0);
      backdropBoxes_.push_back(in);
    }
  }
  StaticBoxes& statics = c.out->statics;
  statics.boxes = &backdropBoxes_;
  statics.key = backdropKey_;
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    const BackdropBlock& b = blocks[i];
    if (view) {
      const float seen = fogStart + (fogEnd - fogStart) * (1 + b.haze) * 0.85f;
      const Vec3 d = glm::max(glm::abs(view->position - b.center) - b.size * 0.5f, Vec3(0));
      if (glm::dot(d, d) > seen * seen) continue;
    }
    statics.shown.push_back(i);
  }
}

namespace {
// Drops the index ranges `drop` (ascending, disjoint) from `v` in one pass.
template <class T, class Range>
void dropRanges(std::vector<T>& v, const std::vector<Range>& drop) {
  if (drop.empty()) return;
  size_t out = drop[0].from, next = 0;
  for (size_t k = drop[0].from; k < v.size(); ++k) {
    while (next < drop.size() && k >= drop[next].to) ++next;
    if (next < drop.size() && k >= drop[next].from) continue;
    v[out++] = std::move(v[k]);
  }
  v.resize(out);
}
}  // namespace

void SceneGather::fadeNearCamera(Ctx& c) {
  if (!c.haveFocus || c.bodies.empty()) return;
  const CameraView* view = nullptr;  // the full-window camera drawn last, on top of the others
  for (const CameraView& v : c.out->cameras)
    if (v.full()) view = &v;
  if (!view) return;
  // Fully shown from `reach` (or from the focus, when that is nearer) down to 60 % of it, gone
  // nearer still.
  const float reach = std::min(presentation().nearFadeDistance(), glm::length(c.focus - view->position));
  const float gone = reach * 0.6f;
  // What leaves each list, gathered body by body (in drawing order) and dropped once at the end.
  std::vector<Ctx::Drawn> opaque[kMeshCount], transparent[kMeshCount], outlined[kMeshCount], labels;
  for (const Ctx::BodyDraw& d : c.bodies) {
    const float dist = glm::length(d.at - view->position);
    if (dist >= reach) continue;
    const float t = clampf((dist - gone) / (reach - gone), 0, 1), alpha = t * t * (3 - 2 * t);
    const bool hidden = alpha < 0.02f;
    for (int i = 0; i < kMeshCount; ++i) {
      auto& see = c.out->transparent[i];
      if (hidden) transparent[i].push_back(d.transparent[i]);
      else
        for (size_t k = d.transparent[i].from; k < d.transparent[i].to; ++k) see[k].color.w *= alpha;
      // Solid parts are drawn blended while they fade (added at the end, past every range noted).
      if (!hidden)
        for (size_t k = d.opaque[i].from; k < d.opaque[i].to; ++k) {
          see.push_back(c.out->opaque[i][k]);
          see.back().color.w *= alpha;
        }
      opaque[i].push_back(d.opaque[i]);
      outlined[i].push_back(d.outlined[i]);
    }
    if (hidden) labels.push_back(d.labels);
    else
      for (size_t k = d.labels.from; k < d.labels.to; ++k) c.out->labels[k].alpha *= alpha;
    c.casterAlpha[d.caster] = alpha;
  }
  for (int i = 0; i < kMeshCount; ++i) {
    dropRanges(c.out->opaque[i], opaque[i]);
    dropRanges(c.out->transparent[i], transparent[i]);
    dropRanges(c.out->outlined[i], outlined[i]);
  }
  dropRanges(c.out->labels, labels);
}

void SceneGather::addShadow(SceneObject& o, Ctx& c, float alpha) {
  if (alpha < 0.02f) return;
  const Vec3 p = o.position();
  RaycastHit hit;
  constexpr float kReach = 25;
  const uint32_t mask = kDefaultRayMask & presentation().shadowRayLayers();
  if (!Physics::raycast(p + Vec3(0, 0.2f, 0), Vec3(0, -1, 0), kReach, hit, mask)) return;
  if (hit.object && !presentation().lookOf(*hit.object).receivesShadows) return;
  const float h = std::max(0.f, p.y - hit.point.y);
  Instance in;
  const float r = 0.75f + h * 0.04f;
  in.model = glm::translate(Mat4(1), hit.point + Vec3(0, 0.03f, 0)) * glm::scale(Mat4(1), Vec3(r * 2, 1, r * 2));
  in.color = Vec4(0, 0, 0, 0.55f * (1 - h / kReach) * alpha);
  c.out->shadows.push_back(in);
}

void DrawList::clear() {
  for (auto& v : opaque) v.clear();
  for (auto& v : transparent) v.clear();
  for (auto& v : outlined) v.clear();
  meshes.clear();
  statics.boxes = nullptr;
  statics.key = 0;
  statics.shown.clear();
  shadows.clear();
  particles.clear();
  cameras.clear();
  labels.clear();
  keepClear.clear();
  signs.clear();
  canvases.clear();
  canvasesWalked = false;
  env = EnvParams();
  haveFogPlane = false;
  fogPlaneY = -1e9f;
}

size_t DrawList::instanceCount() const {
  size_t n = meshes.size() + statics.shown.size() + shadows.size() + particles.size();
  for (auto& v : opaque) n += v.size();
  for (auto& v : transparent) n += v.size();
  return n;
}

float CameraView::verticalFov(float aspect) const {
  return clampf(aspect < 1 && portraitFov > 0 ? portraitFov : fov, 5, 170);
}

Quat CameraView::rotationFor(float aspect) const {
  if (aspect >= 1 || portraitTilt == 0) return rotation;
  return rotation * glm::angleAxis(glm::radians(portraitTilt), Vec3(1, 0, 0));
}

Mat4 CameraView::viewProj(float aspect) const {
  const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotationFor(aspect));
  // The scene looks along +Z; GL looks along -Z.
  const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
  const Mat4 proj = glm::perspective(glm::radians(verticalFov(aspect)), aspect > 0 ? aspect : 1.f,
                                     std::max(nearPlane, 0.01f), std::max(farPlane, nearPlane + 1));
  return proj * view;
}
}  // namespace engine
