#pragma once
// `rooftop sim`: the game headless and deterministic (fixed frame duration, seeded randomness),
// driven by a script of timed actions, with JSON dumps of the state. Format: docs/sim.md.
namespace game {
int runSim(int argc, char** argv);
}
