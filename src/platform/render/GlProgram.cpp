#include "platform/render/GlProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Gl.h"

namespace engine {
namespace {
GLuint compile(GLenum kind, const char* src, std::string& err) {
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
  locs_.emplace(name, l);
  return l;
}
void GlProgram::set(const char* n, float v) { glUniform1f(loc(n), v); }
void GlProgram::set(const char* n, const Vec2& v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec3& v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec4& v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Mat4& v) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
}  // namespace engine
