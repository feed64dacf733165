#include "race/GameManager.h"

namespace game {
int GameManager::PositionsLost = 0;

void GameManager::CompleteStage() {
  // The race flow fills in the stage end here.
}

void GameManager::reflect(engine::TypeBuilder<GameManager>& t) { t.method("CompleteStage", &GameManager::CompleteStage); }
}  // namespace game
