#pragma once
// What the renderer draws, as scene data (headless-safe): primitive shapes with colours,
// cameras and the sun light. Drawing lives in render/.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace engine {

/// A lit primitive: "box", "sphere", "capsule", "cylinder" or "plane", sized in local units.
class Shape : public Component {
 public:
  std::string mesh = "box";
  Vec3 size{1};      // box extents; sphere/capsule/cylinder use x as diameter, y as height
  Vec3 center{0};    // local offset
  Color color{0.8f, 0.8f, 0.8f, 1};
  float emissive = 0;  // 0..1, glows without light
  bool castShadow = false;
  static void reflect(TypeBuilder<Shape>& t);
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 600;
  int depth = 0;           // higher draws later (on top)
  Vec3 viewport{0, 0, 0};  // x, y, size as fractions of the window; size 0 = full window
  Vec3 portraitViewport{0, 0, 0};  // the same for a portrait window; size 0 = as `viewport`
  float portraitFieldOfView = 0;   // vertical, degrees, in a portrait window; 0 = as landscape
  float portraitTilt = 0;          // degrees pitched further down (about its own right) in a portrait window
  Color clearColor{0.55f, 0.75f, 0.95f, 1};
  bool clearDepthOnly = false;
  static void reflect(TypeBuilder<Camera>& t);
};

/// Holds how everything under its object is drawn, whatever its animators and bodies say:
/// every posed humanoid below takes `pose` (a PoseKind name: "Idle", "Wave"...; unknown names
/// pose nothing), timed from when the hold began in unscaled time, so it plays on while the clock
/// stands still; and everything below is drawn `offset` away (world units), so a model frozen
/// in mid-air can be shown standing on what lies under it. Drawing only: nothing else reads it.
class PoseHold : public Component {
 public:
  std::string pose = "Idle";
  Vec3 offset{0, 0, 0};
  float time = 0;  // seconds held, unscaled
  void update() override;
  static void reflect(TypeBuilder<PoseHold>& t);
};

/// Sky, sun and distance fog of the scene (one per scene).
class Environment : public Component {
 public:
  Vec3 sunDirection{-0.4f, -1, 0.3f};
  Color sunColor{1, 0.96f, 0.88f, 1};
  Color ambient{0.45f, 0.5f, 0.6f, 1};
  Color skyTop{0.36f, 0.6f, 0.92f, 1};
  Color skyHorizon{0.85f, 0.9f, 0.96f, 1};
  Color fogColor{0.8f, 0.86f, 0.94f, 1};
  float fogStart = 60;
  float fogEnd = 320;
  static void reflect(TypeBuilder<Environment>& t);
};

/// Text written flat in the world (a sign, a banner): one line in the UI font, centred on its
/// object's origin + `center`, laid along the object's +X in its XY plane. It reads the right way
/// round from either side; put it just in front of the face it is painted on.
class Sign : public Component {
 public:
  std::string text;
  float height = 1;  // world units: the height of the line
  Vec3 center{0};    // local offset
  Color color{1, 1, 1, 1};
  static void reflect(TypeBuilder<Sign>& t);
};

void registerGfxTypes();
}  // namespace engine
