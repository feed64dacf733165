#pragma once
// Vector maths used across the engine and the game (glm underneath).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// RGBA colour, channels 0..1.
using Color = glm::vec4;

/// Straight-line distance between two points.
inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
/// Clamps v to [lo, hi].
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// Rotation from Euler angles in degrees (applied Z, then X, then Y, as scene files mean them).
Quat quatFromEulerDegrees(const Vec3& deg);
/// Euler angles in degrees of a rotation (inverse of quatFromEulerDegrees).
Vec3 eulerDegreesFromQuat(const Quat& q);
}  // namespace engine
