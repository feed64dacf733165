#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/physics/Physics.h"
#include "platform/render/Gl.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Shaders.h"
#include "platform/render/StaticBatch.h"
#include "platform/ui/Widgets.h"

namespace engine {

namespace {
bool roundMesh(int i) { return i == int(MeshId::Sphere) || i == int(MeshId::Cylinder) || i == int(MeshId::Capsule); }
// Closed: only their outsides can show, so their back faces are culled.
bool closedMesh(int i) { return i == int(MeshId::Box) || roundMesh(i); }
// The lit variant of an instance's pattern, as the shader reads it (int(y + 0.5)); a pattern it
// does not know draws plain.
int litPattern(int pattern) { return pattern >= 1 && pattern < shaders::kLitPatterns ? pattern : 0; }
int litPattern(const Instance& in) { return litPattern(int(std::floor(in.extra.y + 0.5f))); }
}  // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
  auto free = [](GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.endVbo) glDeleteBuffers(1, &g.endVbo);
  };
  if (!instanceVbo_) return;  // never initialised (or no context)
  for (auto& levels : prim_)
    for (auto& g : levels) free(g);
  for (auto& g : boxFaces_) free(g);
  for (auto& [k, g] : colliderMeshes_) free(g);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(kRing, instRing_);
  glDeleteBuffers(kRing, partRing_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleQuad_);
  glDeleteBuffers(1, &particleInst_);
}

bool SceneRenderer::init() {
#if defined(__GLIBC__)
  // Software GL allocates and frees its binned triangles in small blocks every frame. By default
  // glibc hands the top of the heap back to the kernel once 128 KB are free there, and the next
  // frame faults every page in again (about 270 page faults a frame at 1280x720, a third of the
  // frame's CPU time on this thread). Keep up to 16 MB of free heap instead.
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
  for (int p = 0; p <= kLitAll; ++p)
    if (!lit_[p].build(shaders::kLitVs, shaders::litFs(p == kLitAll ? -1 : p).c_str()))
      return error_ = "lit " + lit_[p].error(), false;
  if (!sky_.build(shaders::kSkyVs, shaders::kSkyFs)) return error_ = "sky " + sky_.error(), false;
  if (!shadow_.build(shaders::kLitVs, shaders::kShadowFs)) return error_ = "shadow " + shadow_.error(), false;
  if (!particle_.build(shaders::kParticleVs, shaders::kParticleFs)) return error_ = "particle " + particle_.error(), false;
  if (!outline_.build(shaders::kOutlineVs, shaders::kOutlineFs)) return error_ = "outline " + outline_.error(), false;
  if (!signs_.init()) return error_ = "sign " + signs_.error(), false;
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(kRing, instRing_);
  glGenBuffers(kRing, partRing_);
  static_assert(kLevels == kDetailLevels);
  for (int i = 0; i < kMeshCount; ++i)
    for (int l = 0; l < kLevels; ++l)
      if (l == 0 || roundMesh(i)) makeMesh(prim_[i][l], buildPrimitive(MeshId(i), l));
  for (int o = 0; o < 8; ++o) makeMesh(boxFaces_[o], buildBoxFaces(o));
  glGenVertexArrays(1, &skyVao_);

  // Particles: a corner quad plus per-particle pos/size, colour and streak.
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenBuffers(1, &particleQuad_);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &particleInst_);
  glBindBuffer(GL_ARRAY_BUFFER, particleInst_);
  const int stride = 11 * 4;
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
  glVertexAttribDivisor(3, 1);
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR || (error_ = "GL error while setting up the renderer", false);
}

void SceneRenderer::makeMesh(GpuMesh& g, const MeshData& d) {
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, d.vertices.size() * 4, d.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  if (!d.ends.empty()) {  // a capsule's ends (other meshes read the unset attribute's 0)
    glGenBuffers(1, &g.endVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.endVbo);
    glBufferData(GL_ARRAY_BUFFER, d.ends.size() * 4, d.ends.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, 4, nullptr);
  }
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, d.indices.size() * 4, d.indices.data(), GL_STATIC_DRAW);
  g.indexCount = int(d.indices.size());
  // Per-instance attributes come from the shared instance buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(size_t(i) * 16));
    glVertexAttribDivisor(2 + i, 1);
  }
  glBindVertexArray(0);
}

// Buffers keep their storage between frames (no page faults from fresh allocations); each grows
// to the largest frame seen.
void SceneRenderer::upload(unsigned buf, size_t& cap, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buf);
  if (bytes > cap) {
    cap = bytes + bytes / 2 + 4096;
    glBufferData(GL_ARRAY_BUFFER, cap, nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

namespace {
// The six planes of a view-projection's frustum (normalised, pointing inwards).
struct Frustum {
  Vec4 p[6];
  explicit Frustum(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    p[0] = t[3] + t[0];
    p[1] = t[3] - t[0];
    p[2] = t[3] + t[1];
    p[3] = t[3] - t[1];
    p[4] = t[3] + t[2];
    p[5] = t[3] - t[2];
    for (Vec4& q : p) q /= glm::length(Vec3(q));
  }
  bool sees(const Vec3& c, float r) const {
    for (const Vec4& q : p)
      if (glm::dot(Vec3(q), c) + q.w < -r) return false;
    return true;
  }
};
}  // namespace

void SceneRenderer::beginFrame(const DrawList& l, int tw, int th) {
  ring_ = (ring_ + 1) % kRing;
  frame_.clear();
  struct View {
    Frustum f;
    Vec3 eye;
    float pxPerUnit;  // pixels per world unit at distance 1
  };
  std::vector<View> views;
  for (const CameraView& c : l.cameras) {
    int x, y, w, h;
    cameraRect(c, tw, th, x, y, w, h);
    const float aspect = float(w) / float(std::max(1, h));
    const float halfFov = glm::radians(c.verticalFov(aspect)) * 0.5f;
    views.push_back({Frustum(c.viewProj(aspect)), c.position, 0.5f * float(h) / std::tan(halfFov)});
  }
  // The tessellation level of a round primitive from the radius its round outline shows in
  // pixels, in the camera that shows it largest; -1 when no camera sees it. Unit primitives fit
  // in a sphere of radius sqrt(3)/2 around their centre.
  auto levelOf = [&](const Instance& in, MeshId id) {
    const float sx = glm::dot(Vec3(in.model[0]), Vec3(in.model[0])), sy = glm::dot(Vec3(in.model[1]), Vec3(in.model[1])),
                sz = glm::dot(Vec3(in.model[2]), Vec3(in.model[2]));
    const float bound = cullRadius(in);
    // A cylinder's outline is round across its X and Z axes only.
    const bool upright = id == MeshId::Cylinder;
    const float round = 0.5f * std::sqrt(upright ? std::max(sx, sz) : std::max({sx, sy, sz}));
    const Vec3 c(in.model[3]);
    float px = -1;
    for (const View& v : views)
      if (v.f.sees(c, bound)) px = std::max(px, round * v.pxPerUnit / std::max(glm::length(c - v.eye), 0.05f));
    if (px < 0) return -1;
    if (fullDetail_ || !roundMesh(int(id))) return 0;
    int level = 0;
    while (level < kLevels - 1 && px < kDetailRadiusPx[level]) ++level;
    return level;
  };
  // The fog layer below the roofs: the lit shader fades what lies under its top into the fog
  // and, from kFogHidesBelow under it, paints it in the fog's colour alone, beneath a layer that
  // is itself nearly opaque. Opaque upright boxes (buildings, the city's blocks) end there: cut
  // off at that depth (their upper part drawn as before, the patterns being in world space) or
  // left out when they lie wholly deeper. Only while every camera looks from above the layer.
  float cutY = -1e30f;
  if (!fullDetail_ && l.haveFogPlane) {
    bool above = true;
    for (const CameraView& c : l.cameras) above = above && c.position.y > l.fogPlaneY;
    if (above) cutY = l.fogPlaneY - shaders::kFogHidesBelow;
  }
  // The static boxes: their faces that a camera looks at, culled box by box as the instances are.
  eyes_.clear();
  for (const View& v : views) eyes_.push_back(v.eye);
  statics_.prepare(l.statics, cutY, [&](const Vec3& c, float r) {
    Sight s = Sight::None;
    for (const View& v : views)
      if (v.f.sees(c, -r)) return Sight::Whole;
      else if (v.f.sees(c, r)) s = Sight::Part;
    return s;
  }, eyes_, fullDetail_);
  // Instances go to bins by (pattern, mesh, group) when `byPattern`, else by (mesh, group); the
  // frame's buffer takes the bins in that order, each bin as listed, and a batch is a run of one
  // pattern in a bin. Opaque draws are so grouped by lit variant (a few program changes a
  // camera); blended ones keep their listed order in each (mesh, group) and change variant
  // between runs.
  // An opaque box seen by the frame's one camera: the octant of the eye in the box's frame, from
  // the signs of the inverse model's rows (for a positive determinant) on the eye's offset.
  const bool facing = views.size() == 1 && !fullDetail_;
  auto octant = [&](const Instance& in) {
    const Vec3 a(in.model[0]), b(in.model[1]), c(in.model[2]), d = views[0].eye - Vec3(in.model[3]);
    return int(glm::dot(glm::cross(b, c), d) > 0) | int(glm::dot(glm::cross(c, a), d) > 0) << 1 |
           int(glm::dot(glm::cross(a, b), d) > 0) << 2;
  };
  auto bin = [&](const std::vector<Instance>& v, MeshId id, bool byPattern, bool cut = false) {
    const bool faces = facing && byPattern && id == MeshId::Box;  // the opaque pass's boxes
    for (Instance in : v) {
      if (cut && !trimBoxBelow(in, cutY)) continue;
      const int level = levelOf(in, id);
      if (level < 0) continue;
      int group = glm::determinant(glm::mat3(in.model)) > 0 ? level : kMirrored;
      if (faces && group == 0) group = kFacing + octant(in);
      bins_[((byPattern ? litPattern(in) : 0) * kMeshCount + int(id)) * kGroups + group].push_back(in);
    }
  };
  auto flush = [&](std::vector<Batch>& out, bool runs) {
    out.clear();
    for (size_t b = 0; b < std::size(bins_); ++b) {
      std::vector<Instance>& v = bins_[b];
      const int mesh = int(b / kGroups % kMeshCount), group = int(b % kGroups);
      for (size_t i = 0; i < v.size();) {
        const int pattern = litPattern(v[i]);
        size_t end = i + 1;
        while (end < v.size() && (!runs || litPattern(v[end]) == pattern)) ++end;
        out.push_back({mesh, group, pattern, {frame_.size() + i, end - i}});
        i = end;
      }
      frame_.insert(frame_.end(), v.begin(), v.end());
      v.clear();
    }
  };
  for (int i = 0; i < kMeshCount; ++i) bin(l.opaque[i], MeshId(i), true, i == int(MeshId::Box) && cutY > -1e29f);
  flush(opaque_, true);
  for (int i = 0; i < kMeshCount; ++i) bin(l.transparent[i], MeshId(i), false);
  flush(transparent_, true);
  for (int i = 0; i < kMeshCount; ++i) bin(l.outlined[i], MeshId(i), false);
  flush(outlined_, false);
  // Blob shadows: one level, none mirrored.
  std::vector<Batch> shadows;
  bin(l.shadows, MeshId::Disc, false);
  flush(shadows, false);
  shadowR_ = {};
  for (const Batch& b : shadows)
    if (b.group == 0) shadowR_ = b.r;
  meshR_.clear();
  for (const MeshDraw& d : l.meshes) {
    meshR_.push_back({frame_.size(), 1});
    frame_.push_back(d.inst);
  }
  upload(instRing_[ring_], instCap_[ring_], frame_.data(), frame_.size() * sizeof(Instance));
  particleScratch_.clear();
  particleScratch_.reserve(l.particles.size() * 11);
  for (const Particle& p : l.particles)
    particleScratch_.insert(particleScratch_.end(), {p.pos.x, p.pos.y, p.pos.z, p.size, p.color.x, p.color.y,
                                                     p.color.z, p.color.w, p.stretch.x, p.stretch.y, p.stretch.z});
  upload(partRing_[ring_], partCap_[ring_], particleScratch_.data(), particleScratch_.size() * 4);
}

const SceneRenderer::GpuMesh& SceneRenderer::meshOf(int mesh, int group) const {
  return group >= kFacing ? boxFaces_[group - kFacing] : prim_[mesh][group == kMirrored ? 0 : group];
}

void SceneRenderer::drawInstances(const GpuMesh& g, Range r) {
  if (!r.count || !g.indexCount) return;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instRing_[ring_]);
  const size_t base = r.first * sizeof(Instance);
  for (int i = 0; i < 6; ++i)
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + size_t(i) * 16));
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count));
  ++drawCalls_;
  triangles_ += long(g.indexCount / 3) * long(r.count);
}

const SceneRenderer::GpuMesh& SceneRenderer::colliderMesh(const MeshDraw& d) {
  auto it = colliderMeshes_.find(d.key);
  if (it != colliderMeshes_.end()) return it->second;
  GpuMesh& g = colliderMeshes_[d.key];
  makeMesh(g, buildTriangleMesh(d.mesh->vertices, d.mesh->indices));
  return g;
}

void SceneRenderer::cameraRect(const CameraView& v, int tw, int th, int& x, int& y, int& w, int& h) {
  if (v.full()) {
    x = y = 0;
    w = tw;
    h = th;
    return;
  }
  // Sized as the canvases scale the reference (1280x720, or 720x1280 in a portrait window),
  // centred on the window-fraction rectangle's centre: a UI frame anchored there and sized in
  // reference pixels fits it at any window shape. In a window of the reference's shape this is
  // exactly size x the window's width and height.
  const bool portrait = isPortrait(tw, th);
  const Vec3& vp = v.viewportFor(portrait);
  const float rw = portrait ? 720.f : 1280.f, rh = portrait ? 1280.f : 720.f;
  const float k = referenceScale(tw, th);
  const float cx = (vp.x + vp.z * 0.5f) * tw, cy = (vp.y + vp.z * 0.5f) * th;
  w = std::max(1, int(vp.z * rw * k + 0.5f));
  h = std::max(1, int(vp.z * rh * k + 0.5f));
  x = int(std::floor(cx - w * 0.5f + 0.5f));
  y = int(std::floor(cy - h * 0.5f + 0.5f));
}

void SceneRenderer::setLitUniforms(GlProgram& p, const DrawList& l, const CameraView& v, const Mat4& vp, float time) {
  p.use();
  p.set("uViewProj", vp);
  p.set("uSunDir", l.env.sunDir);
  p.set("uSunColor", Vec3(l.env.sunColor));
  p.set("uAmbient", Vec3(l.env.ambient));
  p.set("uSkyTop", Vec3(l.env.skyTop));
  p.set("uFogColor", Vec3(l.env.fogColor));
  p.set("uFog", Vec2(l.env.fogStart, l.env.fogEnd));
  p.set("uCamPos", v.position);
  p.set("uFogPlaneY", l.fogPlaneY);
  p.set("uTime", time);
}

void SceneRenderer::drawOutline(const DrawList& l, const CameraView& v, const Mat4& vp, int w, int h) {
  if (outlined_.empty() || l.outlinePixels <= 0) return;
  // One pass after the opaque ones: the model's parts grown and pushed away from the camera, so
  // the model itself hides them everywhere but round its silhouette.
  const float vfov = float(w) < float(h) && v.portraitFov > 0 ? v.portraitFov : v.fov;
  const float perPixel = 2.f * std::tan(glm::radians(clampf(vfov, 5, 170)) * 0.5f) / float(std::max(1, h));
  outline_.use();
  outline_.set("uViewProj", vp);
  outline_.set("uCamPos", v.position);
  outline_.set("uOutlineColor", l.outlineColor);
  outline_.set("uWorldPerPixel", perPixel * l.outlinePixels);
  // Closed parts: only the grown copies' outsides can show, so their back faces are culled as in
  // the opaque pass (outsides wind clockwise on screen; mirrored instances keep both sides).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  for (const Batch& b : outlined_) {
    if (closedMesh(b.mesh) && b.group != kMirrored && !fullDetail_) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    drawInstances(meshOf(b.mesh, b.group), b.r);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

// The lit variant of `pattern` (full detail: the one that branches), its uniforms set when it
// was not the one in use.
void SceneRenderer::useLit(int pattern, const DrawList& l, const CameraView& v, const Mat4& vp, float time) {
  const int program = fullDetail_ ? kLitAll : pattern;
  if (program != litInUse_) setLitUniforms(lit_[program], l, v, vp, time);
  litInUse_ = program;
}

// `cull`: closed meshes' back faces are culled (not those mirrored, whose winding is turned).
void SceneRenderer::drawBatches(const std::vector<Batch>& batches, const DrawList& l, const CameraView& v, const Mat4& vp,
                                float time, bool cull) {
  for (const Batch& b : batches) {
    useLit(b.pattern, l, v, vp, time);
    if (cull && closedMesh(b.mesh) && b.group != kMirrored && !fullDetail_) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    drawInstances(meshOf(b.mesh, b.group), b.r);
  }
  glDisable(GL_CULL_FACE);
}

void SceneRenderer::drawCamera(const DrawList& l, const CameraView& v, int x, int y, int w, int h, float time) {
  drawCalls_ = 0;
  triangles_ = 0;
  litInUse_ = -1;
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  const Mat4 vp = v.viewProj(float(w) / float(h));
  if (v.clearDepthOnly || v.full()) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(v.clearColor.x, v.clearColor.y, v.clearColor.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // Opaque closed primitives show only their outsides: their back faces are culled (about half
  // their triangles, before the rasteriser sets them up). The view turns handedness (the scene
  // looks along +Z, GL along -Z), so outsides wind clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  drawBatches(opaque_, l, v, vp, time, true);
  if (!fullDetail_) glEnable(GL_CULL_FACE);
  triangles_ += statics_.draw(drawCalls_, [&](int pattern) { useLit(litPattern(pattern), l, v, vp, time); });
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  for (size_t i = 0; i < l.meshes.size() && i < meshR_.size(); ++i) {
    useLit(litPattern(l.meshes[i].inst), l, v, vp, time);
    drawInstances(colliderMesh(l.meshes[i]), meshR_[i]);
  }
  drawOutline(l, v, vp, w, h);
  litInUse_ = -1;  // other programs in use from here
  // The sky behind everything opaque, where the depth buffer is still clear: the rasteriser shades
  // only the pixels it shows.
  if (v.full() && !v.clearDepthOnly) {
    glDepthMask(GL_FALSE);
    sky_.use();
    sky_.set("uInvViewProj", glm::inverse(vp));
    sky_.set("uSkyTop", Vec3(l.env.skyTop));
    sky_.set("uSkyHorizon", Vec3(l.env.skyHorizon));
    sky_.set("uFogColor", Vec3(l.env.fogColor));
    sky_.set("uSunDir", l.env.sunDir);
    sky_.set("uSunColor", Vec3(l.env.sunColor));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    ++triangles_;
  }

  // Blob shadows and see-through objects: blended, depth-tested, not depth-written.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!l.shadows.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    setLitUniforms(shadow_, l, v, vp, time);
    drawInstances(prim_[int(MeshId::Disc)][0], shadowR_);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (!l.signs.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);  // painted on a face: never lost to it in the depth test
    glPolygonOffset(-1, -1);
    triangles_ += signs_.draw(l, v, vp);
    ++drawCalls_;
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  drawBatches(transparent_, l, v, vp, time, false);

  if (!l.particles.empty()) {
    particle_.use();
    particle_.set("uViewProj", vp);
    const Quat camRot = v.rotationFor(float(w) / float(h));
    particle_.set("uCamRight", camRot * Vec3(1, 0, 0));
    particle_.set("uCamUp", camRot * Vec3(0, 1, 0));
    particle_.set("uCamPos", v.position);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, partRing_[ring_]);
    const int stride = 11 * 4;
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(l.particles.size()));
    ++drawCalls_;
    triangles_ += 2 * long(l.particles.size());
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}
}  // namespace engine
