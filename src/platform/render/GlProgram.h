#pragma once
// A linked GLSL program with cached uniform locations.
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"

namespace engine {
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  /// Compiles and links; false with `error()` set on failure.
  bool build(const char* vertexSrc, const char* fragmentSrc);
  const std::string& error() const { return error_; }
  void use() const;
  void set(const char* name, float v);
  void set(const char* name, const Vec2& v);
  void set(const char* name, const Vec3& v);
  void set(const char* name, const Vec4& v);
  void set(const char* name, const Mat4& v);
  unsigned id() const { return id_; }

 private:
  int loc(const char* name);
  unsigned id_ = 0;
  std::string error_;
  std::unordered_map<std::string, int> locs_;
};
}  // namespace engine
