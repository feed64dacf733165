// The start-up look over the saved progress names every value the game itself never writes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "progress/SaveCheck.h"

namespace {
// Table test: each case writes its values into its own store, runs the check and compares the
// returned lines. A sound save must give none, a bad one exactly one.
TEST(SaveCheck, OneLinePerBadValueNamingTheKey) {
  using engine::prefs;
  struct Case {
    const char* name;
    std::function<void()> save;
    const char* key;  // nullptr: a sound save, no line
  };
  const std::vector<Case> cases = {
      {"fresh install", [] {}, nullptr},
      {"normal play", [] {
         prefs().setInt("LevelNo", 101);
         prefs().setInt("Keys", 2);
         prefs().setFloat("BestR", 3.0f);
         prefs().setInt("rate", 1);
       }, nullptr},
      {"negative stage", [] { prefs().setInt("LevelNo", -4); }, "\"LevelNo\" = -4"},
      {"huge stage", [] { prefs().setInt("LevelNo", 2000000000); }, "\"LevelNo\" = 2000000000"},
      {"five keys", [] { prefs().setInt("Keys", 5); }, "\"Keys\" = 5"},
      {"half a reward", [] { prefs().setFloat("BestR", 2.5f); }, "\"BestR\" = 2.5"},
      {"stage stored as a float", [] { prefs().setFloat("LevelNo", 3.f); }, "\"LevelNo\" is stored as a float"},
      {"rewards stored as an int", [] { prefs().setInt("BestR", 2); }, "\"BestR\" is stored as an int"},
      {"negative selection", [] { prefs().setInt("Selected", -1); }, "\"Selected\" = -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new store, a bad value from an earlier case would add a second line.
    prefs().openInMemory();
    c.save();
    // Cleared after saving, so a matching log line can only come from the check below.
    engine::Log::clear();
    const auto lines = game::checkSavedProgress();
    if (!c.key) {
      // The streamed text is evaluated only when the expectation fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    // Must be an ASSERT: it leaves the test before lines[0] is read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
    EXPECT_TRUE(engine::Log::contains(lines[0]));
  }
}
}  // namespace
