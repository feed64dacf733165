// The game started on hand-edited or damaged saves: it starts, runs a race and reaches a panel,
// the stage never goes back, and the bad values that the game checks are named by a log line.
// (Out-of-range indices reaching past an array show up as faults under the sanitizer build.)
// Values that no component names yet ("LevelNo" out of range, "Keys" 5, "BestR" 2.5, huge unlock
// counts) must still leave a playable game; their rows list no log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RaceDriver.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace {
namespace fs = std::filesystem;

struct BadSave {
  const char* name;
  std::string text;                  // the prefs file as found on disk
  std::vector<std::string> mention;  // each must appear in some log line (the bad key or the file fault)
  int stageAfterWin = 0;             // "LevelNo" after a win (0: not checked)
};

// Test names show the case, not its bytes.
void PrintTo(const BadSave& b, std::ostream* os) { *os << b.name; }

std::string save(const std::string& ints, const std::string& floats = "") {
  return "{\"version\": 1, \"ints\": {" + ints + "}, \"floats\": {" + floats + "}}\n";
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 r(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(r() & 0xff);
  return s;
}

const std::vector<BadSave>& cases() {
  static const std::vector<BadSave> c = {
      {"NegativeLevel", save("\"LevelNo\": -5"), {}, -4},
      {"HugeLevel", save("\"LevelNo\": 2147483647"), {}, 2147483647},
      {"FiveKeys", save("\"Keys\": 5, \"LevelNo\": 3"), {}, 4},
      {"Selected99", save("\"Selected\": 99"), {"\"Selected\""}},
      {"SelectedNegative", save("\"Selected\": -1, \"Selectedbrec\": -7"), {"\"Selected\"", "\"Selectedbrec\""}},
      {"Bracelet99", save("\"Selectedbrec\": 99"), {"\"Selectedbrec\""}},
      {"Unlocked1000", save("\"UnlockedCH\": 1000, \"UnlockedTr\": 1000, \"Keys\": 2"), {"loot panel: no character figure 1000"}},
      {"BestRHalf", save("\"Keys\": 2", "\"BestR\": 2.5"), {}},
      {"WrongTypes", "{\"version\": 1, \"ints\": {\"LevelNo\": \"7\", \"Keys\": [1], \"Coins\": 1.5}, \"floats\": {\"BestR\": true}}\n",
       {"LevelNo", "Keys", "Coins", "BestR"}},
      {"Truncated", "{\"version\": 1, \"ints\": {\"Coins\": 120, \"LevelNo\": 4", {"prefs"}},
      {"RandomBytes", randomBytes(300, 3), {"prefs"}},
      {"Empty", "", {"prefs"}},
  };
  return c;
}

class BadSaveTest : public ::testing::TestWithParam<BadSave> {};

TEST_P(BadSaveTest, GameStartsRacesAndReachesAPanel) {
  const BadSave& bad = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("rooftop-badsave-" + std::to_string(getpid()) + "-" + bad.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.json").string();
  {
    std::ofstream o(path, std::ios::binary);
    o << bad.text;
  }
  engine::Log::clear();
  {
    reliability::GameHarness game(3, path);
    engine::World& w = game.world();
    w.loadSceneNow(0);
    reliability::RaceDriver driver(w, 3);
    const reliability::RaceRecord r = driver.runOne();
    const auto lines = engine::Log::tail();
    std::string all;
    for (auto& l : lines)
      if (l != "IFElse" && l != "Else") all += "  " + l + "\n";
    EXPECT_EQ(r.stuck, "") << all;
    EXPECT_TRUE(r.ended) << all;
    if (r.won && bad.stageAfterWin) {
      EXPECT_EQ(engine::prefs().getInt("LevelNo", 1), bad.stageAfterWin);
    }
    // A second race on what the first one left.
    const reliability::RaceRecord r2 = driver.runOne();
    EXPECT_EQ(r2.stuck, "") << all;
    for (const std::string& m : bad.mention) {
      size_t hits = 0;
      for (auto& l : lines) hits += l.find(m) != std::string::npos;
      EXPECT_GE(hits, 1u) << "no log line names " << m << "; the log:\n" << all;
    }
  }
  engine::prefs().openInMemory();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Saves, BadSaveTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<BadSave>& i) { return std::string(i.param.name); });
}  // namespace
