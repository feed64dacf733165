/*
 * Walks the object tree depth-first and stops at the first GameManager with an unresolved
 * reference, so the result names one object and everything it lacks. A tree without any
 * GameManager passes as well.
 */
#include "race/RaceSceneCheck.h"

#include "platform/core/SceneObject.h"
#include "race/GameManager.h"

namespace game {
std::string raceSceneProblem(const std::vector<engine::SceneObject*>& roots) {
  // Reversed so that the first root ends up on top of the stack and is visited first.
  std::vector<engine::SceneObject*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    engine::SceneObject* o = stack.back();
    stack.pop_back();
    if (const GameManager* gm = o->get<GameManager>()) {
      const std::pair<const char*, const engine::ObjectRef*> needed[] = {{"EndPanel", &gm->EndPanel},
                                                                        {"WinPanel", &gm->WinPanel},
                                                                        {"LosePanel", &gm->LosePanel},
                                                                        {"FinishLine", &gm->FinishLine}};
      std::string missing;
      // Names are joined in table order, for example "EndPanel, FinishLine".
      for (const auto& [field, ref] : needed)
        if (!ref->get()) missing += std::string(missing.empty() ? "" : ", ") + field;
      if (!missing.empty())
        return "GameManager on '" + o->path() + "' has no " + missing + "; the race could not end";
    }
    // Pushed last to first, so children are visited in scene order.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
  }
  return "";
}
}  // namespace game
