/*
 * Lays out the text of the frame's signs on the CPU as world-space textured triangles and draws
 * them all in one call. Until init has succeeded there is no vertex array, and draw returns 0.
 * Each draw rebuilds the vertex list from the first ImGui font's glyph metrics and streams it into
 * one buffer, which grows as needed and is kept between frames.
 */
#include "platform/render/SignRenderer.h"

#include <imgui.h>

#include <cstdint>
#include <string>

#include "platform/gfx/Visuals.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Gl.h"

namespace engine {
namespace {
const char* kSignVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv; out vec4 vColor; out vec3 vWorld;
void main() {
  vUv = aUv; vColor = aColor; vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// Only the atlas's alpha is read; the colour comes from the vertex. The switch to the 0.3 mean is
// half done at 2.75 texels per pixel. The discard keeps the empty parts of a glyph's quad from
// writing depth over what lies behind them.
const char* kSignFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor; in vec3 vWorld;
uniform sampler2D uAtlas; uniform vec2 uAtlasSize;
uniform vec3 uFogColor; uniform vec2 uFog; uniform vec3 uCamPos;
out vec4 oColor;
void main() {
  float a = texture(uAtlas, vUv).a;
  // Texels per pixel: past two the atlas (no mipmaps) would alias, so the glyphs melt into
  // their mean coverage.
  vec2 t = fwidth(vUv) * uAtlasSize;
  a = mix(a, 0.3, smoothstep(1.5, 4.0, max(t.x, t.y)));
  float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  oColor = vec4(mix(vColor.rgb, uFogColor, f), vColor.a * a);
  if (oColor.a < 0.01) discard;
}
)";

}  // namespace

// The names stay 0 if init never ran or its program failed to build, and then no GL call is made.
// Otherwise the context must still be current here.
SignRenderer::~SignRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SignRenderer::init() {
  if (!program_.build(kSignVs, kSignFs)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Nine floats a vertex: position at byte 0, UV at 12, colour at 20. The `corner` lambda in draw
  // writes this order, and the vertex count there divides by 9, so all three change together.
  const int stride = 9 * 4;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glBindVertexArray(0);
  return true;
}

long SignRenderer::draw(const DrawList& l, const CameraView& v, const Mat4& vp) {
  if (l.signs.empty() || !vao_ || !ImGui::GetCurrentContext()) return 0;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // TexID stays null until the font texture has been uploaded, so signs wait for that.
  if (atlas->Fonts.empty() || !atlas->TexID || atlas->TexWidth <= 0) return 0;
  const ImFont* font = atlas->Fonts[0];
  verts_.clear();
  for (const WorldSign& ws : l.signs) {
    const Sign& s = *ws.sign;
    // Lay the line out in font pixels (y down from the line's top), then centre it.
    const float k = s.height / font->FontSize;
    glyphs_.clear();
    // A code point beyond 16 bits becomes '?', as a 16-bit ImWchar would cut it down to some
    // unrelated character.
    eachCodepoint(s.text, [&](unsigned cp) { glyphs_.push_back(font->FindGlyph(ImWchar(cp <= 0xFFFF ? cp : '?'))); });
    float width = 0;
    for (const ImFontGlyph* g : glyphs_) width += g->AdvanceX;
    // Seen from the object's +Z side the line runs the other way, so it still reads left to right.
    const Vec3 origin(ws.model * Vec4(s.center, 1));
    const bool behind = glm::dot(v.position - origin, Vec3(ws.model[2])) > 0;
    // The sign is applied to the finished x positions, so the pen advances the same way for both
    // sides.
    const float dir = behind ? -1.f : 1.f;
    float pen = -width * 0.5f;
    for (const ImFontGlyph* g : glyphs_) {
      if (g->Visible) {
        const float x0 = (pen + g->X0) * k * dir, x1 = (pen + g->X1) * k * dir;
        // Turns the font's downward y into the sign's upward y, centred on the line. With FontSize
        // 20, height 0.5 (k = 0.025), Y0 = 4 and Y1 = 16, the glyph spans 0.15 to -0.15.
        const float y0 = (font->FontSize * 0.5f - g->Y0) * k, y1 = (font->FontSize * 0.5f - g->Y1) * k;
        const auto corner = [&](float x, float y, float u, float w) {
          const Vec3 p(ws.model * Vec4(s.center + Vec3(x, y, 0), 1));
          verts_.insert(verts_.end(), {p.x, p.y, p.z, u, w, s.color.x, s.color.y, s.color.z, s.color.w});
        };
        // There is no index buffer, so the two triangles repeat the corners of their shared
        // diagonal.
        corner(x0, y0, g->U0, g->V0);
        corner(x1, y0, g->U1, g->V0);
        corner(x1, y1, g->U1, g->V1);
        corner(x0, y0, g->U0, g->V0);
        corner(x1, y1, g->U1, g->V1);
        corner(x0, y1, g->U0, g->V1);
      }
      // Outside the visibility test: a space draws nothing but must still move the pen.
      pen += g->AdvanceX;
    }
  }
  if (verts_.empty()) return 0;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = verts_.size() * 4;
  // Reserves twice the need, so slowly growing text doesn't reallocate each frame; the storage
  // never shrinks.
  if (bytes > cap_) {
    cap_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cap_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts_.data());
  program_.use();
  program_.set("uViewProj", vp);
  program_.set("uFogColor", Vec3(l.env.fogColor));
  program_.set("uFog", Vec2(l.env.fogStart, l.env.fogEnd));
  program_.set("uCamPos", v.position);
  program_.set("uAtlasSize", Vec2(float(atlas->TexWidth), float(atlas->TexHeight)));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(atlas->TexID)));
  glBindVertexArray(vao_);
  const GLsizei n = GLsizei(verts_.size() / 9);
  glDrawArrays(GL_TRIANGLES, 0, n);
  glBindVertexArray(0);
  return n / 3;
}
}  // namespace engine
