/*
 * Draws an ImGui list into an off-screen texture and blends the finished picture over the frame,
 * tile by tile. update() has makeTarget() prepare the GL objects, renders the list, lets
 * coverTiles() turn its triangles into rectangles, copies those from tex_ to shown_, and stores
 * the list's bytes. holds() compares a later list with those bytes, so a caller can skip update()
 * and go straight to composite(). The rectangles in quads_ serve both the copy and the composite,
 * so the two cover the same pixels. Once failed_ is set, update() returns false from then on.
 */
#include "platform/render/UiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"

namespace engine {
namespace {
constexpr int kTile = 32;  // pixels; the layer is laid over whole tiles the UI touches

// Maps window pixels with y down to clip space: at 800 x 600, (0, 0) becomes (-1, 1) and (800,
// 600) becomes (1, -1).
const char* kVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
uniform vec2 uSize;
void main() { gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); }
)";
// Pixel for pixel: the layer is as large as the window.
const char* kFs = R"(#version 330 core
uniform highp sampler2D uLayer;
out vec4 oColor;
void main() { oColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

template <class T>
bool same(const std::vector<unsigned char>& kept, const ImVector<T>& now) {
  // The sizes must match before memcmp, which reads kept.size() bytes from both sides; two empty
  // arrays count as equal without touching their pointers.
  return kept.size() == size_t(now.Size) * sizeof(T) && (kept.empty() || std::memcmp(kept.data(), now.Data, kept.size()) == 0);
}
template <class T>
void keep(std::vector<unsigned char>& kept, const ImVector<T>& now) {
  const auto* b = reinterpret_cast<const unsigned char*>(now.Data);
  kept.assign(b, b + size_t(now.Size) * sizeof(T));
}
}  // namespace

// Position 0 and scale 1 make list coordinates equal target pixels. The output goes to whichever
// framebuffer the caller has bound.
void drawUiList(ImDrawList& list, int w, int h) {
  ImDrawList* lists[] = {&list};
  ImDrawData d;
  d.Valid = true;
  d.CmdLists = lists;
  d.CmdListsCount = 1;
  d.TotalVtxCount = list.VtxBuffer.Size;
  d.TotalIdxCount = list.IdxBuffer.Size;
  d.DisplayPos = ImVec2(0, 0);
  d.DisplaySize = ImVec2(float(w), float(h));
  d.FramebufferScale = ImVec2(1, 1);
  ImGui_ImplOpenGL3_RenderDrawData(&d);
}

// Defined here because the header only declares GlProgram, and the unique_ptr member needs the
// full type to delete it.
UiLayer::UiLayer() = default;

UiLayer::~UiLayer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
  if (shown_) glDeleteTextures(1, &shown_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiLayer::holds(const ImDrawList& list, int w, int h) const {
  if (!held_ || w != w_ || h != h_) return false;
  return same(cmds_, list.CmdBuffer) && same(idx_, list.IdxBuffer) && same(vtx_, list.VtxBuffer);
}

// The program and vertex array are made once; the textures get new storage only when the size
// changes. Either failure sets failed_, so the attempt is not repeated each frame.
bool UiLayer::makeTarget(int w, int h) {
  if (!program_) {
    auto p = std::make_unique<GlProgram>();
    if (!p->build(kVs, kFs)) {
      Log::write("render: the UI layer's shader did not build (" + p->error() + "); the UI draws directly");
      failed_ = true;
      return false;
    }
    program_ = std::move(p);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers vbo_ from this call, so composite() binds only vao_.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
  }
  if (fbo_ && w == w_ && h == h_) return true;
  for (unsigned* t : {&tex_, &shown_}) {
    if (!*t) glGenTextures(1, t);
    glBindTexture(GL_TEXTURE_2D, *t);
    // The default minifying filter expects mipmaps; without this the single-level texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::write("render: no render target for the UI layer; the UI draws directly");
    failed_ = true;
    return false;
  }
  w_ = w, h_ = h;
  // The new storage has no defined contents, so nothing counts as held until update() has drawn.
  held_ = false;
  return true;
}

bool UiLayer::update(ImDrawList& list, int w, int h) {
  if (failed_ || w <= 0 || h <= 0 || !makeTarget(w, h)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, w, h);
  // glClear obeys the scissor box, so one left enabled would keep old UI pixels outside it.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  drawUiList(list, w, h);
  // Must precede the copy, which walks quads_. fbo_ stays bound until then because the copy reads
  // from it.
  coverTiles(list, w, h);
  // The covered tiles copied out to a texture that is never drawn into: llvmpipe makes a frame
  // that samples a texture once drawn into wait for its rasteriser (about a millisecond each
  // frame). Only the composite's rectangles are ever read from it.
  glBindTexture(GL_TEXTURE_2D, shown_);
  for (const Quad& q : quads_) {
    // With h = 720, a quad from y 0 to 32 is copied from GL rows 688 to 719.
    const int x0 = int(q.x0), y0 = h - int(q.y1);  // GL rows count from the bottom
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x0, y0, int(q.x1) - x0, int(q.y1) - int(q.y0));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // Leaves the window's framebuffer bound; a caller compositing into another target must bind that
  // again first.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  keep(cmds_, list.CmdBuffer);
  keep(vtx_, list.VtxBuffer);
  keep(idx_, list.IdxBuffer);
  held_ = true;
  ++updates_;
  return true;
}

void UiLayer::coverTiles(const ImDrawList& list, int w, int h) {
  // Mark the tiles under each triangle's bounds (within its clip), then lay whole rows of marked
  // tiles as rectangles, merging a rectangle with the one below when they span the same tiles.
  const int tw = (w + kTile - 1) / kTile, th = (h + kTile - 1) / kTile;
  std::vector<unsigned char> marked(size_t(tw) * th, 0);
  for (const ImDrawCmd& c : list.CmdBuffer) {
    if (c.UserCallback) continue;
    for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (unsigned k = 0; k < 3; ++k) {
        // Indices count from the command's own VtxOffset, and its run of indices starts at
        // IdxOffset.
        const ImVec2& p = list.VtxBuffer[int(c.VtxOffset + list.IdxBuffer[int(c.IdxOffset + i + k)])].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      // Clamping to the window keeps the tile numbers below from going negative.
      x0 = std::max({x0, c.ClipRect.x, 0.f}), y0 = std::max({y0, c.ClipRect.y, 0.f});
      x1 = std::min({x1, c.ClipRect.z, float(w)}), y1 = std::min({y1, c.ClipRect.w, float(h)});
      if (x1 <= x0 || y1 <= y0) continue;
      // The last tile is inclusive, so an edge at x = 640 in a 640-pixel window gives 20 and is
      // held to tile 19.
      const int tx1 = std::min(tw - 1, int(x1) / kTile), ty1 = std::min(th - 1, int(y1) / kTile);
      for (int ty = int(y0) / kTile; ty <= ty1; ++ty)
        for (int tx = int(x0) / kTile; tx <= tx1; ++tx) marked[size_t(ty) * tw + tx] = 1;
    }
  }
  quads_.clear();
  std::vector<size_t> open;  // quads that reach the row above, by index
  for (int ty = 0; ty < th; ++ty) {
    std::vector<size_t> next;
    for (int tx = 0; tx < tw;) {
      if (!marked[size_t(ty) * tw + tx]) {
        ++tx;
        continue;
      }
      const int a = tx;
      while (tx < tw && marked[size_t(ty) * tw + tx]) ++tx;
      const float x0 = float(a * kTile), x1 = float(std::min(w, tx * kTile));
      const float y0 = float(ty * kTile), y1 = float(std::min(h, (ty + 1) * kTile));
      // Rows 0 and 1 both marked in tiles 2 to 4 give one quad, (64, 0) to (160, 64); if row 1
      // reached tile 5 it would start its own. Quads never overlap, which matters because
      // composite() would blend shared pixels twice.
      auto above = std::find_if(open.begin(), open.end(), [&](size_t q) { return quads_[q].x0 == x0 && quads_[q].x1 == x1; });
      if (above != open.end()) {
        quads_[*above].y1 = y1;
        next.push_back(*above);
      } else {
        quads_.push_back({x0, y0, x1, y1});
        next.push_back(quads_.size() - 1);
      }
    }
    // A quad not continued in this row drops out, so an unmarked gap ends it.
    open = std::move(next);
  }
  std::vector<float> v;
  v.reserve(quads_.size() * 12);
  // Two triangles a quad, six vertices of two floats, matching the six per quad that composite()
  // draws.
  for (const Quad& q : quads_) v.insert(v.end(), {q.x0, q.y0, q.x1, q.y0, q.x1, q.y1, q.x0, q.y0, q.x1, q.y1, q.x0, q.y1});
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void UiLayer::composite() {
  if (!held_ || quads_.empty()) return;
  glViewport(0, 0, w_, h_);
  glDisable(GL_DEPTH_TEST);
  // The triangles run clockwise on screen, which GL treats as back faces by default.
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Half-transparent white is stored as 0.5 with alpha 0.5; over a frame value of 0.2 it gives 0.5
  // + 0.2 x 0.5 = 0.6.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_->use();
  program_->set("uSize", Vec2(float(w_), float(h_)));
  // uLayer is not set here; a sampler uniform starts at unit 0.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shown_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads_.size() * 6));
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}
}  // namespace engine
