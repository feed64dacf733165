#pragma once
namespace game {
/// `rooftop sounds DIR`: the game's sounds as WAV files.
int runSounds(int argc, char** argv);
}  // namespace game
