// The browser build's ImGui renderer. It provides the ImGui_ImplOpenGL3 functions GameWindow calls,
// drawing ImGui's draw lists on WebGL 2 with state it sets itself and never reads back: the stock
// backend saves and restores the GL state with seven glGet calls a frame, and each is a synchronous
// round trip on WebGL (about 11 ms of main-thread time a frame, against 0.6 ms without them).
// After each frame (and after each user callback, which draws the scene) the state it leaves is
// the one the scene renderer expects: no blending, no scissor, depth writes on.
#ifdef __EMSCRIPTEN__
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"

namespace {
struct UiGl {
  std::unique_ptr<engine::GlProgram> program;
  GLuint vao = 0, vbo = 0, ebo = 0, font = 0;
  GLint proj = -1, tex = -1;
};
UiGl g;

const char* kVs = R"(#version 300 es
precision highp float;
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uProj * vec4(aPos, 0.0, 1.0); }
)";
const char* kFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv; in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

// The state every ImGui draw needs; set at the start of the frame and after each user callback.
void setState(const ImDrawData* d, int fbW, int fbH) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW, fbH);
  const float l = d->DisplayPos.x, r = d->DisplayPos.x + d->DisplaySize.x;
  const float t = d->DisplayPos.y, b = d->DisplayPos.y + d->DisplaySize.y;
  const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  g.program->use();
  glUniform1i(g.tex, 0);
  glUniformMatrix4fv(g.proj, 1, GL_FALSE, proj);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
}

void leaveState() {
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
}
}  // namespace

bool ImGui_ImplOpenGL3_Init(const char*) {
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "rooftop_webgl2";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return ImGui_ImplOpenGL3_CreateDeviceObjects();
}

void ImGui_ImplOpenGL3_Shutdown() { ImGui_ImplOpenGL3_DestroyDeviceObjects(); }

void ImGui_ImplOpenGL3_NewFrame() {
  if (!g.font) ImGui_ImplOpenGL3_CreateFontsTexture();
}

bool ImGui_ImplOpenGL3_CreateDeviceObjects() {
  auto program = std::make_unique<engine::GlProgram>();
  if (!program->build(kVs, kFs)) {
    engine::Log::write("render: UI shader: " + program->error());
    return false;
  }
  g.program = std::move(program);
  g.proj = glGetUniformLocation(g.program->id(), "uProj");
  g.tex = glGetUniformLocation(g.program->id(), "uTex");
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));
  glBindVertexArray(0);
  return ImGui_ImplOpenGL3_CreateFontsTexture();
}

void ImGui_ImplOpenGL3_DestroyDeviceObjects() {
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  g = UiGl{};  // the program goes with it
}

bool ImGui_ImplOpenGL3_CreateFontsTexture() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  glGenTextures(1, &g.font);
  glBindTexture(GL_TEXTURE_2D, g.font);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(g.font)));
  return true;
}

void ImGui_ImplOpenGL3_DestroyFontsTexture() {
  if (!g.font) return;
  glDeleteTextures(1, &g.font);
  ImGui::GetIO().Fonts->SetTexID(0);
  g.font = 0;
}

void ImGui_ImplOpenGL3_RenderDrawData(ImDrawData* d) {
  const int fbW = int(d->DisplaySize.x * d->FramebufferScale.x), fbH = int(d->DisplaySize.y * d->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0 || !g.program) return;
  setState(d, fbW, fbH);
  const ImVec2 off = d->DisplayPos, scale = d->FramebufferScale;
  for (int n = 0; n < d->CmdListsCount; ++n) {
    const ImDrawList* list = d->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * sizeof(ImDrawVert)), list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& c : list->CmdBuffer) {
      if (c.UserCallback) {
        if (c.UserCallback != ImDrawCallback_ResetRenderState) c.UserCallback(list, &c);
        setState(d, fbW, fbH);  // the callback drew with its own state; our buffers kept their data
        continue;
      }
      const float x0 = (c.ClipRect.x - off.x) * scale.x, y0 = (c.ClipRect.y - off.y) * scale.y;
      const float x1 = (c.ClipRect.z - off.x) * scale.x, y1 = (c.ClipRect.w - off.y) * scale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(int(x0), int(fbH - y1), int(x1 - x0), int(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(c.GetTexID())));
      // WebGL 2 has no base-vertex draws: the vertex offset goes into the attribute pointers.
      const size_t vo = c.VtxOffset * sizeof(ImDrawVert);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)(vo + offsetof(ImDrawVert, pos)));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)(vo + offsetof(ImDrawVert, uv)));
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)(vo + offsetof(ImDrawVert, col)));
      glDrawElements(GL_TRIANGLES, GLsizei(c.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     (void*)(c.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  leaveState();
}
#endif
