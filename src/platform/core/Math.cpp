#include "platform/core/Math.h"

#include <glm/gtx/euler_angles.hpp>

namespace engine {
Quat quatFromEulerDegrees(const Vec3& deg) {
  const Vec3 r = glm::radians(deg);
  // Y (yaw) * X (pitch) * Z (roll): Z is applied first.
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

Vec3 eulerDegreesFromQuat(const Quat& q) {
  const glm::mat4 m = glm::mat4_cast(q);
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(m, y, x, z);
  return glm::degrees(Vec3(x, y, z));
}
}  // namespace engine
