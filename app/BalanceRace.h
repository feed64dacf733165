#pragma once
// One seeded race in-process, as `rooftop sim` would run it (60 frames a second, the play
// control pressed at 0.5 s), with an idle player or the steering bot on the keys; and one course
// piece run alone by one runner, for the piece proofs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace game {

enum class Driver { Idle, Bot };
const char* driverName(Driver d);

struct Fall {
  engine::Vec3 from{0};  // the farthest point reached before the fall
  engine::Vec3 to{0};    // where the runner was put back
  float cost = -1;       // seconds from leaving `from` to being back there; -1: never back
};

struct RunResult {
  bool finished = false;
  int place = 0;      // races: the player's place at the end (or when the time ran out)
  float seconds = 0;  // from the start (the play press in races) to the finish
  std::vector<Fall> falls;
  std::vector<engine::Vec3> line;  // the runner's path, a point every 0.1 s
};

/// A race of `stage` with `seed`, given up after `limit` seconds.
RunResult runRace(const std::string& contentDir, int stage, Driver d, uint64_t seed, float limit);

/// `pattern` alone with one runner from `runnerTemplate` ("PlayerRunner", "AIRunner") on its first
/// roof, until it passes `endZ` or `limit` seconds have gone.
RunResult runPiece(const std::string& contentDir, const std::string& pattern, const std::string& runnerTemplate,
                   Driver d, uint64_t seed, float endZ, float limit);
}  // namespace game

namespace game {
class GameApp;
/// `pattern` alone at the origin with one runner "Runner" from `runnerTemplate` on its first roof
/// (the player's runner with its left and right controls), loaded; null when it does not load.
std::unique_ptr<GameApp> openPiece(const std::string& contentDir, const std::string& pattern,
                                   const std::string& runnerTemplate, uint64_t seed);

struct CourseView;
/// The course objects of `pattern` placed alone at the origin, as the runners meet them.
CourseView pieceView(const std::string& contentDir, const std::string& pattern);
}  // namespace game
