#pragma once
// The player's sound switch, kept across runs. It lives in a preference key of its own beside the
// saved progress: nothing of the race reads it, and it names none of the progress keys.
#include "prefkeys/PrefKeys.h"

namespace game::sounds {
/// 1 while the player has the sound switched off.
inline constexpr IntPref SoundOff{"SoundOff"};

/// Whether the sound was switched off in an earlier run.
inline bool savedMuted() { return SoundOff.get(0) != 0; }
/// Keeps the switch for the next run; written to disk at once (it may change while the world,
/// whose frames end with the store's save, stands paused).
void saveMuted(bool muted);
}  // namespace game::sounds
