// Live standings (every second) and the progress bar (every half second), both measured as
// distances to the finish line.
#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"
#include "race/GameManager.h"
#include "racers/Enemy.h"
#include "runner/CourseVocabulary.h"
#include "runner/Player.h"

namespace game {
namespace {
constexpr const char* kPlayerName = "Player";

engine::SceneObject* firstPlaceMarker(engine::SceneObject& runner) {
  engine::SceneObject* holder = runner.child(runnerlayout::kModelHolder);
  return holder ? holder->child(runnerlayout::kMarker) : nullptr;
}

engine::Text* placeLabel(engine::SceneObject& runner) {
  engine::SceneObject* holder = runner.child(runnerlayout::kLabelHolder);
  engine::SceneObject* label = holder ? holder->child(0) : nullptr;
  return label ? label->get<engine::Text>() : nullptr;
}

/// Sorts NaN (a broken transform) behind every real distance instead of breaking the sort.
bool nearer(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}
}  // namespace

void GameManager::SetCurrentPostion() {
  distance.clear();
  tempdistance.clear();
  TotalPlayer.clear();
  auto& w = engine::world();
  for (Enemy* e : w.findAll<Enemy>()) TotalPlayer.emplace_back(&e->object());
  if (Player* p = player.get()) TotalPlayer.emplace_back(&p->object());
  if (!FinishLine) {
    warnOnce(object(), "has no finish line; standings are not refreshed");
    return;
  }
  const engine::Vec3 finish = FinishLine->position();
  for (auto& r : TotalPlayer) {
    const float d = engine::distance(r->position(), finish);
    distance.push_back(d);
    tempdistance.push_back(d);
  }
  std::sort(distance.begin(), distance.end(), nearer);

  for (size_t j = 0; j < distance.size(); ++j) {
    // Equal distances all resolve to the first runner listed with that distance.
    const auto it = std::find(tempdistance.begin(), tempdistance.end(), distance[j]);
    if (it == tempdistance.end()) continue;
    engine::SceneObject& runner = *TotalPlayer[size_t(it - tempdistance.begin())];
    const int place = int(j) + PositionsLost + 1;
    engine::SceneObject* marker = firstPlaceMarker(runner);
    if (!marker) warnOnce(runner, "has no first-place marker (child 0, child 0)");
    if (runner.name() == kPlayerName) {
      if (engine::Text* t = PlayerPositiontext.get()) t->text = std::to_string(place) + " 名";
      Playerindex = place;
    } else if (engine::Text* label = placeLabel(runner)) {
      label->text = std::to_string(place) + " 号";
    } else {
      warnOnce(runner, "has no place label (child 2, child 0)");
    }
    if (marker) marker->setActive(place == 1);
  }
}

void GameManager::ProgressBar() {
  Player* p = player.get();
  engine::Image* bar = ProgressImage.get();
  if (!p || !bar || !FinishLine) return;
  const engine::Vec3 a = p->object().position(), b = FinishLine->position();
  const float d = glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
  // A start on the finish itself leaves nothing to cover: the bar shows full.
  bar->fillAmount = TotalDistance > 0 ? (TotalDistance - d) / TotalDistance : 1.f;
}
}  // namespace game
