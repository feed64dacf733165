// The sound switch outlives the run: written at once, read back by the next run's store, and kept
// apart from the saved progress.
#include <gtest/gtest.h>

#include "platform/prefs/Prefs.h"
#include "platform/prefs/TempDir.h"
#include "prefkeys/PrefKeys.h"
#include "presentation/SoundSetting.h"

namespace {
using namespace game;

TEST(SoundSetting, SwitchSurvivesTheNextRunAndLeavesTheProgressAlone) {
  prefs_test::TempDir tmp;
  const std::string file = tmp.file("prefs.json");
  engine::prefs().open(file);
  prefkeys::LevelNo.set(7);
  engine::prefs().flush();
  EXPECT_FALSE(sounds::savedMuted());  // a fresh save plays sound

  sounds::saveMuted(true);
  EXPECT_FALSE(engine::prefs().dirty());  // on disk now: the world may be paused, its frames not ending
  engine::prefs().openInMemory();         // the run ends
  engine::prefs().open(file);             // the next one
  EXPECT_TRUE(sounds::savedMuted());
  EXPECT_EQ(prefkeys::LevelNo.get(0), 7);

  sounds::saveMuted(false);
  engine::prefs().openInMemory();
  engine::prefs().open(file);
  EXPECT_FALSE(sounds::savedMuted());
  engine::prefs().openInMemory();
}

TEST(SoundSetting, KeyIsNoneOfTheProgressKeys) {
  namespace pk = prefkeys;
  for (const char* k : {pk::LevelNo.key, pk::Coins.key, pk::Keys.key, pk::UnlockedCH.key, pk::UnlockedTr.key,
                        pk::BestR.key, pk::Selected.key, pk::Selectedbrec.key, pk::rate.key})
    EXPECT_STRNE(k, sounds::SoundOff.key);
}
}  // namespace
