/*
 * Turns physics ray hits into Sensed results and sorts their distances into the reach classes a
 * runner acts on.
 */
#include "runner/RunnerSensing.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "runner/CourseVocabulary.h"

namespace game {

Sensed senseRay(const engine::Vec3& origin, const engine::Vec3& dir, float length) {
  engine::RaycastHit hit;
  Sensed s;
  // A hit without an object counts as a miss, so a true Sensed can be dereferenced.
  if (engine::Physics::raycast(origin, dir, length, hit, engine::kDefaultRayMask) && hit.object) {
    s.object = hit.object;
    s.point = hit.point;
  }
  return s;
}

WallReach wallReach(bool climbable, float d) {
  if (!climbable) return WallReach::None;
  // Distance 2 gives JumpRange and 0.5 gives Climb, but 0.8 falls between them and gives None.
  if (d < reach::kWallJumpFar && d > reach::kWallJumpNear) return WallReach::JumpRange;
  if (d < reach::kClimb) return WallReach::Climb;
  return WallReach::None;
}

bool isFogNear(const Sensed& hit, const engine::Vec3& position) {
  return hit && hit.object->name() == course::VerticalFog && engine::distance(position, hit.point) < reach::kFog;
}
}  // namespace game
