#include "presentation/FinishPoses.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/Visuals.h"
#include "platform/physics/Physics.h"
#include "racers/Enemy.h"

namespace game {
namespace {
constexpr const char* kCelebrate = "Wave";
constexpr const char* kStand = "Idle";

bool active(const engine::ObjectRef& r) {
  const engine::SceneObject* o = r.get();
  return o && o->activeInHierarchy();
}

/// An object whose colliders are all trigger volumes (one with a solid part is ground).
bool onlyTriggers(const engine::SceneObject& o) {
  const auto colliders = o.getAll<engine::Collider>();
  for (const engine::Collider* c : colliders)
    if (!c->isTrigger) return false;
  return !colliders.empty();
}

/// The first solid surface straight below `from` within `reach` (trigger volumes, such as the
/// fog below the roofs, are not ground).
bool groundBelow(engine::Vec3 from, float reach, float& y) {
  engine::RaycastHit hit;
  for (int i = 0; i < 8 && reach > 0; ++i) {
    if (!engine::Physics::raycast(from, engine::Vec3(0, -1, 0), reach, hit)) return false;
    if (!hit.object || !onlyTriggers(*hit.object)) {
      y = hit.point.y;
      return true;
    }
    reach -= hit.distance + 0.01f;
    from = hit.point - engine::Vec3(0, 0.01f, 0);
  }
  return false;
}

/// How far the feet of `runner`'s model are above the ground it would stand on: the ground
/// straight below within `maxDrop`, else, over a gap (the finish line often sits over one), the
/// roofs just before or after it along the course when they are level with its feet (it is
/// shown standing where it is). False when neither holds: it is falling.
bool dropToGround(const engine::SceneObject& runner, float maxDrop, float& drop) {
  const engine::Animator* model = runner.getInChildren<engine::Animator>();
  if (!model) return false;
  const float feet = model->object().position().y;
  float ground = 0;
  if (groundBelow(runner.position(), maxDrop, ground)) {
    drop = std::max(0.f, feet - ground);
    return true;
  }
  constexpr float kLevel = 1.5f;  // units: a roof this far below the feet counts as level with them
  for (float dz : {1.5f, -1.5f, 3.f, -3.f})
    if (groundBelow(runner.position() + engine::Vec3(0, 0, dz), maxDrop, ground) && feet - ground < kLevel) {
      drop = std::max(0.f, feet - ground);
      return true;
    }
  return false;
}

/// Holds `runner` in `pose`. With `land`, a runner off its feet is drawn on the ground under it,
/// and one that is falling keeps its own pose.
void hold(engine::SceneObject& runner, const char* pose, bool land, float maxDrop) {
  float drop = 0;
  if (land && !dropToGround(runner, maxDrop, drop)) return;
  auto* h = runner.get<engine::PoseHold>();
  if (!h) h = &runner.add<engine::PoseHold>();
  if (h->pose != pose) {
    h->pose = pose;
    h->time = 0;
  }
  if (drop > 0.02f) h->offset = engine::Vec3(0, -drop, 0);
}
}  // namespace

void FinishPoses::update() {
  const bool ended = active(endPanel);
  const bool now = ended && !ended_;
  ended_ = ended;
  if (ended && !now) return;  // everyone holds the pose the stage end gave
  for (const engine::ObjectRef& f : fields) {
    engine::SceneObject* parent = f.get();
    if (!parent) continue;
    for (engine::SceneObject* r : parent->children()) {
      const bool finished = !r->get<Enemy>();
      if (now) {
        hold(*r, finished ? kCelebrate : kStand, true, maxDrop);
      } else if (finished && !ended && !r->get<engine::PoseHold>()) {
        const auto* body = r->get<engine::Rigidbody>();
        if (body && glm::length(body->velocity()) < restSpeed) hold(*r, kCelebrate, false, maxDrop);
      }
    }
  }
  if (engine::SceneObject* p = player.get(); p && now) hold(*p, active(winPanel) ? kCelebrate : kStand, true, maxDrop);
}

void FinishPoses::reflect(engine::TypeBuilder<FinishPoses>& t) {
  t.field("player", &FinishPoses::player)
      .field("fields", &FinishPoses::fields)
      .field("endPanel", &FinishPoses::endPanel)
      .field("winPanel", &FinishPoses::winPanel)
      .field("restSpeed", &FinishPoses::restSpeed)
      .field("maxDrop", &FinishPoses::maxDrop);
}
}  // namespace game
