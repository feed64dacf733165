/*
 * Swaps a runner's placeholder model for a randomly drawn one at creation. An empty list, an unset
 * template or a missing parent is logged and leaves the placeholder standing, because these checks
 * come before any change.
 */
#include "racers/EnemyChange.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"

namespace game {

void EnemyChange::onCreate() {
  engine::SceneObject& placeholder = object();
  if (Enemies.empty()) {
    engine::Log::write("EnemyChange on '" + placeholder.path() + "': no model in Enemies; keeping the placeholder");
    return;
  }
  // Both bounds are inclusive, so three models draw 0 to 2; the return above keeps the upper bound
  // from being -1.
  const int k = engine::Random::range(0, int(Enemies.size()) - 1);
  const engine::Template* tpl = Enemies[size_t(k)].tpl;
  engine::SceneObject* holder = placeholder.parent();
  if (!tpl || !holder) {
    engine::Log::write("EnemyChange on '" + placeholder.path() + "': " +
                       (tpl ? std::string("placeholder has no parent") : "Enemies[" + std::to_string(k) + "] is not set") +
                       "; keeping the placeholder");
    return;
  }
  engine::World& w = placeholder.world();
  w.instantiate(*tpl, holder);
  w.destroy(placeholder);
}

void EnemyChange::reflect(engine::TypeBuilder<EnemyChange>& t) { t.field("Enemies", &EnemyChange::Enemies); }
}  // namespace game
