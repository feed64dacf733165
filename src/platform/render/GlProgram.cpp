/*
 * Turns a pair of GLSL sources into a linked GL program and feeds it uniforms. build() compiles
 * the vertex stage, then the fragment stage, links them, and leaves the log of the step that
 * failed in error_. The setters find locations through loc() and write to whichever program is
 * current, so use() must come before them. GL calls here need a current context, the destructor's
 * delete included.
 */
#include "platform/render/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <string_view>

#include "platform/render/Gl.h"

namespace engine {
namespace {
// The shaders are written for GL 3.3 core; the browser build (WebGL 2) compiles them as GLSL ES 3.00,
// which needs its own version line and a default float precision.
std::string forThisGl(const char* src) {
#ifdef __EMSCRIPTEN__
  const std::string desktop = "#version 330 core\n";
  // GLSL wants #version ahead of other code, so the desktop line (18 characters) is cut off and
  // replaced; other sources pass unchanged.
  if (std::string_view(src).starts_with(desktop)) return "#version 300 es\nprecision highp float;\n" + std::string(src + desktop.size());
#endif
  return src;
}

GLuint compile(GLenum kind, const char* source, std::string& err) {
  const std::string text = forThisGl(source);
  const char* src = text.c_str();
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* vs, const char* fs) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error_);
  if (!v) return false;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error_);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  glLinkProgram(id_);
  // Attached shaders are only flagged here; GL frees them once the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error_ = std::string("link: ") + log;
    return false;
  }
  return true;
}

void GlProgram::use() const { glUseProgram(id_); }
int GlProgram::loc(const char* name) {
  auto it = locs_.find(name);
  if (it != locs_.end()) return it->second;
  const int l = glGetUniformLocation(id_, name);
  // A name the program lacks is cached as -1 too, and glUniform* silently ignores that location.
  locs_.emplace(name, l);
  return l;
}
void GlProgram::set(const char* n, float v) { glUniform1f(loc(n), v); }
void GlProgram::set(const char* n, const Vec2& v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec3& v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec4& v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
// GL_FALSE because glm already stores matrices column by column, as GL reads them.
void GlProgram::set(const char* n, const Mat4& v) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
}  // namespace engine
