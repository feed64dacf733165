#pragma once
// What a scene needs before it can race, checked at load (a reload that fails it keeps the old
// scene running): every GameManager must have its end, win and lose panels and its finish line,
// or the race would end on a dead screen with no word of why.
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {
/// Why the built scene under `roots` cannot race, or "" when it can.
std::string raceSceneProblem(const std::vector<engine::SceneObject*>& roots);
}  // namespace game
