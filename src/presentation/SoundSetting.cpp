/*
 * Stores the sound switch and flushes it only when it changes.
 */
#include "presentation/SoundSetting.h"

namespace game::sounds {
void saveMuted(bool muted) {
  if (savedMuted() == muted) return;
  SoundOff.set(muted ? 1 : 0);
  engine::prefs().flush();
}
}  // namespace game::sounds
