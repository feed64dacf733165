/*
 * Binds the drawing components' members to string names and registers each component type under
 * its own name. The components are plain data apart from PoseHold, which counts the time it has
 * been held. The strings are separate from the C++ identifiers, so renaming a member leaves its
 * reflected name unchanged until the string is edited too.
 */
#include "platform/gfx/Visuals.h"

#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace engine {
void Shape::reflect(TypeBuilder<Shape>& t) {
  t.field("mesh", &Shape::mesh)
      .field("size", &Shape::size)
      .field("center", &Shape::center)
      .field("color", &Shape::color)
      .field("emissive", &Shape::emissive)
      .field("castShadow", &Shape::castShadow);
}
void Camera::reflect(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth)
      .field("viewport", &Camera::viewport)
      .field("portraitViewport", &Camera::portraitViewport)
      .field("portraitFieldOfView", &Camera::portraitFieldOfView)
      .field("portraitTilt", &Camera::portraitTilt)
      .field("clearColor", &Camera::clearColor)
      .field("clearDepthOnly", &Camera::clearDepthOnly);
}
void Environment::reflect(TypeBuilder<Environment>& t) {
  t.field("sunDirection", &Environment::sunDirection)
      .field("sunColor", &Environment::sunColor)
      .field("ambient", &Environment::ambient)
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd);
}
void Sign::reflect(TypeBuilder<Sign>& t) {
  t.field("text", &Sign::text).field("height", &Sign::height).field("center", &Sign::center).field("color", &Sign::color);
}
// Adds unscaled frame time, so two frames of 0.02 s give 0.04 even while the scaled clock stands
// still. Nothing here resets it: changing the pose on a live component carries the old time on,
// and a value set through the reflected field becomes the new starting point.
void PoseHold::update() { time += object().world().clock().unscaledDeltaTime(); }
void PoseHold::reflect(TypeBuilder<PoseHold>& t) {
  t.field("pose", &PoseHold::pose).field("offset", &PoseHold::offset).field("time", &PoseHold::time);
}
void registerGfxTypes() {
  registerType<Shape>("Shape");
  registerType<Camera>("Camera");
  registerType<PoseHold>("PoseHold");
  registerType<Environment>("Environment");
  registerType<Sign>("Sign");
}
}  // namespace engine
