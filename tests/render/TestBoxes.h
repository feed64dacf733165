#pragma once
// Hand-made boxes for the renderer's tests.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/DrawList.h"

namespace engine {
/// A unit box's instance with the buildings' windows: centre, size, colour, turned about y, then
/// leaning about x.
inline Instance windowBox(Vec3 c, Vec3 s, Vec4 color, float yaw = 0, float lean = 0) {
  Instance in;
  in.model = glm::translate(Mat4(1), c) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) *
             glm::rotate(Mat4(1), lean, Vec3(1, 0, 0)) * glm::scale(Mat4(1), s);
  in.color = color;
  in.extra = Vec4(0, float(Pattern::Windows), 0, 0);
  return in;
}
}  // namespace engine
