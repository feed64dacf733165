#pragma once
// The nine preference keys of the game's saved progress, each bound to its value type.
// Every access goes to the store at the moment of use (nothing is cached), and every read
// names its default at the call site: 0 (0.0 for "BestR") everywhere except the race setup's
// stage readers, which pass 1 for "LevelNo".
#include "platform/prefs/Prefs.h"

namespace game {

/// A key that always holds a 32-bit signed integer.
struct IntPref {
  const char* key;
  int get(int def) const { return engine::prefs().getInt(key, def); }
  void set(int v) const { engine::prefs().setInt(key, v); }
};

/// A key that always holds a 32-bit float.
struct FloatPref {
  const char* key;
  float get(float def) const { return engine::prefs().getFloat(key, def); }
  void set(float v) const { engine::prefs().setFloat(key, v); }
};

namespace prefkeys {
/// Stage the next race runs on, from 1; 101 once all 100 stages are done.
inline constexpr IntPref LevelNo{"LevelNo"};
/// Coin balance; only ever grows.
inline constexpr IntPref Coins{"Coins"};
/// Keys toward the next chest: 0, 1, 2.
inline constexpr IntPref Keys{"Keys"};
/// Highest unlocked character index (0 is always available).
inline constexpr IntPref UnlockedCH{"UnlockedCH"};
/// Highest unlocked trail index (0 is always available).
inline constexpr IntPref UnlockedTr{"UnlockedTr"};
/// Character and trail rewards claimed so far; its parity picks the next offer.
inline constexpr FloatPref BestR{"BestR"};
/// Index of the selected character template.
inline constexpr IntPref Selected{"Selected"};
/// Index of the selected bracelet template, worn on both wrists.
inline constexpr IntPref Selectedbrec{"Selectedbrec"};
/// 1 once the player opened the store-rating link.
inline constexpr IntPref rate{"rate"};
}  // namespace prefkeys
}  // namespace game
