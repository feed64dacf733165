#pragma once
// The ray casts a runner senses the course with, and the reach thresholds it compares
// against. Rays run along world axes; every comparison is strict. Shared by both runner kinds.
#include "platform/core/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

/// Ray lengths, units.
namespace raylen {
inline constexpr float kForward = 200;  // forward and climb-top rays
inline constexpr float kDown = 200;     // ground and look-ahead rays
inline constexpr float kSide = 400;     // right and left rays
}  // namespace raylen

/// Reach thresholds, units (distances from the ray's origin to the hit point).
namespace reach {
inline constexpr float kWallJumpNear = 1;     // a climbable wall ahead in (1, 3): jump at it
inline constexpr float kWallJumpFar = 3;
inline constexpr float kClimb = 0.6f;         // a climbable wall ahead below this: climb
inline constexpr float kSlide = 5;
inline constexpr float kVault = 7;
inline constexpr float kBoostPad = 2;
inline constexpr float kGrounded = 1.5f;      // climbable ground below within this
inline constexpr float kFog = 1.5f;
inline constexpr float kLedge = 1;            // look-ahead ground within this below A: ledge assist
inline constexpr float kClimbTop = 1;         // climb-top ray free beyond this: the climb is over
inline constexpr float kWallRun = 1;          // "Building" beside within this: wall run
inline constexpr float kSideKill = 1;
}  // namespace reach

/// How far a ray's answer can matter: the farthest reach its hit is compared against, and a
/// unit beyond it (far more than the rounding of a hit's distance). The forward ray's hits past
/// the vault reach change nothing, nor do a side ray's past the wall-run reach while the runner
/// is neither running on that wall nor leaving one (then only a hit within reach counts, and no
/// hit at all means what a far one does). A shorter ray finds the same nearest hit when there is
/// one within it, and costs less.
inline constexpr float kForwardMatters = reach::kVault + 1;
inline constexpr float kSideMatters = reach::kWallRun + 1;
static_assert(reach::kVault >= reach::kSlide && reach::kVault >= reach::kWallJumpFar &&
                  reach::kVault >= reach::kBoostPad && reach::kVault >= reach::kClimb,
              "the vault reach is the forward ray's farthest");
static_assert(reach::kWallRun >= reach::kSideKill, "the wall-run reach is a side ray's farthest");

/// Origin offsets of the look-ahead and climb-top rays from the runner's position.
inline const engine::Vec3 kLookAheadOffset{0, 0, 1};
inline const engine::Vec3 kClimbTopOffset{0, -0.1f, 0};

/// One ray's result: the object carrying the collider hit, and the hit point (world space).
struct Sensed {
  engine::SceneObject* object = nullptr;
  engine::Vec3 point{0};
  explicit operator bool() const { return object != nullptr; }
};

/// World axes the rays run along.
inline const engine::Vec3 kWorldForward{0, 0, 1};
inline const engine::Vec3 kWorldDown{0, -1, 0};
inline const engine::Vec3 kWorldRight{1, 0, 0};
inline const engine::Vec3 kWorldLeft{-1, 0, 0};

/// Nearest hit along `dir` within `length`, over every layer but 2.
Sensed senseRay(const engine::Vec3& origin, const engine::Vec3& dir, float length);

/// What a climbable object ahead at distance d means.
enum class WallReach { None, JumpRange, Climb };
/// Jump range is (1, 3); climbing is below 0.6 and is only considered outside the jump range.
WallReach wallReach(bool climbable, float d);

/// The fog test: `hit` is "VerticalFog" and lies within 1.5 of `position`.
bool isFogNear(const Sensed& hit, const engine::Vec3& position);
}  // namespace game
