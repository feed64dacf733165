/*
 * Turns the scene's box colliders into plain boxes with a feature and world bounds, plus a list of
 * spawn points. Reading the world calls the classifier once per enabled box, and ground queries
 * then work on the stored copy without touching the scene. The view is a snapshot: objects that
 * move or change state later are not followed.
 */
#include "BalanceCourse.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace game {
namespace {
bool startsWithNoCase(const std::string& s, const char* p) {
  size_t n = 0;
  for (; p[n]; ++n)
    if (n >= s.size() || std::tolower((unsigned char)s[n]) != std::tolower((unsigned char)p[n])) return false;
  return true;
}

bool climbable(const std::string& n) {
  for (const char* p : {"Building", "grilling", "SC_Prop_Construction", "SC_Prop_Roof_Entrance"})
    if (startsWithNoCase(n, p)) return true;
  return false;
}
}  // namespace

// The order of the tests decides. The finish layer comes first, then the parent's name, so a child
// of "Left" or "Right" is a kill zone whatever its own name says.
Feature classify(const engine::SceneObject& o, bool trigger) {
  const std::string& n = o.name();
  const engine::SceneObject* parent = o.parent();
  const std::string pn = parent ? parent->name() : "";
  if (o.layer() == 14) return Feature::Finish;
  if (pn == "Left" || pn == "Right") return Feature::Kill;
  if (n == "VerticalFog") return Feature::Fog;
  if (n == "JumpBoost" && o.layer() == 11) return Feature::Pad;
  if (n == "billboard_mesh") return Feature::Gate;
  if ((n == "Slide" || n == "SliderBoost" || n == "SliderBoost 1" || n == "SliderBoost 2") && o.layer() == 12)
    return Feature::Slide;
  if (n == "MeshCollider" && o.layer() == 13) return Feature::Vault;
  if (o.layer() == 2) return trigger ? Feature::Other : Feature::Barrier;
  // "Building_Wall" also begins with "Building", so walls have to be told from roofs inside this
  // branch.
  if (climbable(n)) {
    if (trigger) return Feature::Lip;
    return startsWithNoCase(n, "Building_Wall") ? Feature::Wall : Feature::Roof;
  }
  return Feature::Other;
}

CourseView CourseView::read(const engine::World& w) {
  CourseView v;
  w.forEachObject([&](engine::SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    const engine::SceneObject* parent = o.parent();
    if (parent && (parent->tag() == "Respawn" || parent->name() == "Spawns")) {
      SpawnPoint s;
      s.at = o.position();
      s.player = parent->tag() == "Respawn";
      s.ai = parent->name() == "Spawns" && parent == w.find("Spawns");
      v.spawns.push_back(s);
    }
    for (auto* c : o.getAll<engine::BoxCollider>()) {
      if (!c->enabled()) continue;
      const engine::Mat4& m = o.worldMatrix();
      // The lengths of the matrix columns are the scale along each axis, without sign, so a
      // mirrored object still gets lo below hi. A size of 2 at scale 3 gives a half extent of 3.
      const engine::Vec3 scale(glm::length(engine::Vec3(m[0])), glm::length(engine::Vec3(m[1])),
                               glm::length(engine::Vec3(m[2])));
      const engine::Vec3 centre = engine::Vec3(m * glm::vec4(c->center, 1));
      const engine::Vec3 half = c->size * scale * 0.5f;
      CourseBox b;
      b.kind = classify(o, c->isTrigger);
      b.name = o.name();
      // The parent cannot be null here, because only an object with a parent named "Left" or
      // "Right" is classified as Kill.
      if (b.kind == Feature::Kill) b.killSide = o.parent()->name() == "Left" ? 1 : -1;
      b.lo = centre - half;
      b.hi = centre + half;
      v.boxes.push_back(b);
    }
  });
  return v;
}

// Writes `top` only when a roof is found, so callers must check the result first. With roof tops
// at 2, 5 and 9 and a maxTop of 6 it gives 5. The margin `r` narrows the roof sideways, not along
// z.
bool CourseView::groundAt(float x, float z, float r, float maxTop, float& top) const {
  bool found = false;
  for (const CourseBox& b : boxes) {
    if (b.kind != Feature::Roof) continue;
    if (b.hi.y > maxTop || !b.contains(x, z, r)) continue;
    if (!found || b.hi.y > top) top = b.hi.y;
    found = true;
  }
  return found;
}
}  // namespace game
