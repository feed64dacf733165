#pragma once
// The game's sounds, made in code: one short clip per game moment and two music loops. Names are
// what the sound cues publish and the window's mixer plays.
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/Synth.h"

namespace game::sounds {
// Clip names.
inline constexpr const char* Jump = "jump";
inline constexpr const char* Land = "land";
inline constexpr const char* Slide = "slide";
inline constexpr const char* Vault = "vault";
inline constexpr const char* Climb = "climb";
inline constexpr const char* WallRun = "wallrun";
inline constexpr const char* Boost = "boost";
inline constexpr const char* Gate = "gate";
inline constexpr const char* Fall = "fall";
inline constexpr const char* Respawn = "respawn";
inline constexpr const char* Finish = "finish";
inline constexpr const char* Win = "win";
inline constexpr const char* Lose = "lose";
inline constexpr const char* Key = "key";
inline constexpr const char* Chest = "chest";
inline constexpr const char* Coin = "coin";
inline constexpr const char* Button = "button";
// Music loops.
inline constexpr const char* RaceMusic = "music-race";
inline constexpr const char* MenuMusic = "music-menu";

/// Every clip recipe by name.
const std::vector<std::pair<std::string, engine::audio::ClipRecipe>>& clipRecipes();
/// Both music loops by name.
const std::vector<std::pair<std::string, engine::audio::MusicRecipe>>& musicRecipes();
}  // namespace game::sounds
