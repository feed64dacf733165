#pragma once
// What a fall costs. For each course piece, the player's runner is made to fall at points along
// it: it runs the piece alone, idle, and from a sampled point on holds the left or the right key
// (the scene's controls) until it is put back on a spawn point; where railings keep it on the
// roof there is no fall. Each fall is raced against the same run that lets go of the key just
// before the runner left the roof: the same seed, the same inputs up to then. A fall must not put the runner back ahead of where it left the roof, and
// must cost at least kMinFallCost seconds to the piece's END.
#include <map>
#include <string>
#include <vector>

namespace game {

inline constexpr float kMinFallCost = 2.0f;

struct FallProof {
  std::vector<std::string> errors;  // one line per fall that gains ground or costs too little
  int samples = 0, falls = 0;
};

/// Measures falls at every `step` units of each piece in `patterns` (END positions in `endZ`),
/// both sides, on `workers` processes; prints a table per piece (falls, min and median cost).
FallProof proveFalls(const std::string& contentDir, const std::vector<std::string>& patterns,
                     const std::map<std::string, float>& endZ, float step, int workers);
}  // namespace game
