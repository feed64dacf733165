#pragma once
// What runners recognise on the course, in one place for the player's runner and the AI
// runners: object names, layers, tags, animation parameter names, the runner's scene
// structure, and the two name tests.
//
// Runners hold no references to course objects; they recognise what a ray cast, a contact or
// a trigger reports by the object's name, its parent's name, its layer or its tag.
#include <array>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace game {
namespace course {
// Climbable surfaces (climbable test): walls ahead, ground below.
inline constexpr const char* Building = "Building";
inline constexpr const char* Grilling = "grilling";
inline constexpr const char* ConstructionProp = "SC_Prop_Construction";
inline constexpr const char* RoofEntranceProp = "SC_Prop_Roof_Entrance";
/// Every runner's `ClimbObjects`, in the order the climbable test tries them.
inline const std::array<std::string, 4> kClimbObjects = {Building, Grilling, ConstructionProp, RoofEntranceProp};

// Exact names met by the forward ray.
inline constexpr const char* Slide = "Slide";                   // slide obstacle, layer 12, both runners
inline constexpr const char* SliderBoost = "SliderBoost";       // the same, player only
inline constexpr const char* SliderBoost1 = "SliderBoost 1";    // the same, player only
inline constexpr const char* SliderBoost2 = "SliderBoost 2";    // the same, player only
/// The slide group in the order the player's runner tests it.
inline constexpr std::array<const char*, 4> kPlayerSlideGroup = {SliderBoost1, SliderBoost, Slide, SliderBoost2};
inline constexpr const char* Vault = "MeshCollider";            // vault obstacle, layer 13
inline constexpr const char* JumpBoost = "JumpBoost";           // boost pad, layer 11

// Exact names met below and by triggers.
inline constexpr const char* VerticalFog = "VerticalFog";       // the fog below the roofs: respawn
inline constexpr const char* SpeedGate = "billboard_mesh";      // trigger: speed-up while armed
// Side kill zones: the parent of the collider the side ray hit.
inline constexpr const char* KillParentOnRight = "Left";        // met by the right ray
inline constexpr const char* KillParentOnLeft = "Right";        // met by the left ray

// Spawn points.
inline constexpr const char* RespawnTag = "Respawn";            // player: children of every object so tagged
inline constexpr const char* AiSpawns = "Spawns";               // AI: children of the object of this name

/// The player's root object is named so; the standings tell it apart by this name.
inline constexpr const char* PlayerName = "Player";

// Layers.
inline constexpr int kLayerIgnoredByRays = 2;
inline constexpr int kLayerRunners = 8;       // 8-8 collisions are off; re-applied every step
inline constexpr int kLayerBoostPad = 11;
inline constexpr int kLayerSlide = 12;
inline constexpr int kLayerVault = 13;
inline constexpr int kLayerFinish = 14;
}  // namespace course

/// Animation parameters every runner model's controller offers.
namespace anim {
inline constexpr const char* OnAir = "On Air";                  // bool, read back as runner state
inline constexpr const char* Climb = "Climb";                   // bool
inline constexpr const char* Jump = "Jump";                     // trigger
inline constexpr const char* JumpFloat = "Jump Float";          // float, jump variant 1..8
inline constexpr const char* JumpOver = "Jump Over";            // trigger
inline constexpr const char* JumpOverFloat = "Jump Over Float"; // float, 0 slide, 3..7 vaults
inline constexpr const char* WallRunL = "Wall Run L";           // bool
inline constexpr const char* WallRunR = "Wall Run R";           // bool
inline constexpr const char* Move = "Move";                     // float, running speed step
}  // namespace anim

/// Scene structure of a runner: root -> child 0 model holder -> child 0 first-place marker,
/// child 1 runner model (with the animation controller). An AI runner's child 2 is its label
/// holder (child 0 place, child 1 name).
namespace runnerlayout {
inline constexpr size_t kModelHolder = 0;
inline constexpr size_t kMarker = 0;
inline constexpr size_t kModel = 1;
inline constexpr size_t kLabelHolder = 2;
}  // namespace runnerlayout

/// The hand bones of every character model (runner templates and shop figures), from the
/// model's root.
namespace handbones {
inline constexpr const char* kLeftHandPath =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/mixamorig:LeftArm/"
    "mixamorig:LeftForeArm/mixamorig:LeftHand";
inline constexpr const char* kRightHandPath =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
    "mixamorig:RightForeArm/mixamorig:RightHand";
}  // namespace handbones

/// Prefix test: the name of `transform` begins with `start`, ASCII case-insensitively. (The
/// comparison is culture-invariant; every course literal is plain ASCII.)
bool NameContain(std::string_view start, const engine::SceneObject& transform);

/// Climbable test: the name of `transform` begins, as in the prefix test, with any entry of
/// `climbObjects`, tried in order. Runners pass their own `ClimbObjects`.
template <class List>
bool NameContains(const List& climbObjects, const engine::SceneObject& transform) {
  for (const auto& prefix : climbObjects)
    if (NameContain(prefix, transform)) return true;
  return false;
}

/// ASCII case-insensitive "text begins with prefix".
bool startsWithNoCase(std::string_view text, std::string_view prefix);
}  // namespace game
