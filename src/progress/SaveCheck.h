#pragma once
// A look over the saved progress at start-up: every value outside what the game itself ever
// writes (a hand-edited or damaged save) gets one log line naming the key. Nothing is changed:
// the game's readers already fall back soundly where an index would leave its array.
#include <string>
#include <vector>

namespace game {
/// The log lines for the values that look wrong (empty for a sound save); each is also logged.
std::vector<std::string> checkSavedProgress();

/// a + b held at the ends of the int range instead of wrapping: a tampered save may hold a
/// counter at 2147483647, and a wrapped count would read as a huge debt or lock everything.
int addSaturated(int a, int b);
}  // namespace game
