#pragma once
// What a person sees of the course: the boxes of the course objects in the scene, by what they
// look like (name, layer, the group they stand in), with their world bounds. The steering bot
// reads it ahead of its runner; the piece maps draw it. Nothing here reads a runner's state.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace game {

enum class Feature {
  Roof,      // climbable solid: ground below, a wall ahead
  Wall,      // a "Building" wall beside the lane (wall runs)
  Lip,       // climbing lip on a wall's top edge
  Pad,       // boost pad
  Gate,      // speed gate
  Slide,     // slide group
  Vault,     // vault obstacle
  Kill,      // side kill zone
  Fog,       // the fog below the roofs
  Finish,    // the finish trigger
  Barrier,   // a solid the runners' rays never see (railings)
  Other,
};

struct CourseBox {
  Feature kind = Feature::Other;
  std::string name;
  engine::Vec3 lo{0}, hi{0};  // world-space bounds
  // Kill zones: +1 for a child of "Left" (it catches a runner whose right ray meets it within 1),
  // -1 for a child of "Right" (the left ray); 0 for everything else.
  int killSide = 0;
  bool contains(float x, float z, float margin = 0) const {
    return x >= lo.x + margin && x <= hi.x - margin && z >= lo.z && z <= hi.z;
  }
};

struct SpawnPoint {
  engine::Vec3 at{0};
  bool player = false;  // a child of an object tagged "Respawn"
  bool ai = false;      // a child of the first active object named "Spawns"
};

struct CourseView {
  std::vector<CourseBox> boxes;
  std::vector<SpawnPoint> spawns;
  /// Reads every active box collider of the world (runners' own capsules are not boxes).
  static CourseView read(const engine::World& w);
  /// The highest roof top under (x, z) at most `maxTop`, with the runner's radius `r` on the
  /// roof; false when there is none.
  bool groundAt(float x, float z, float r, float maxTop, float& top) const;
};

/// Classifies an object the way the runners' vocabulary reads it.
Feature classify(const engine::SceneObject& o, bool trigger);
}  // namespace game
