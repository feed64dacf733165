// A damaged or hand-edited prefs file: every readable key is kept, the rest read as defaults,
// one log line names the file and what was dropped, the original is kept beside it, and the
// next flush writes a clean file.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/TempDir.h"

using engine::Log;
using engine::Prefs;
using nlohmann::json;
using prefs_test::TempDir;

namespace {
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng() & 0xff);
  return s;
}

struct Case {
  const char* name;
  std::string text;
  const char* kept;                      // the store's dump after opening
  std::vector<std::string> mentions;     // phrases the log line must contain
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"CutAfterAValue", R"({"version":1,"ints":{"Coins":120,"LevelNo":4},"floats":{"BestR":1.0},"ints)",
       R"({"Coins":120,"LevelNo":4,"BestR":1.0})", {"invalid JSON"}},
      // "12" may be the start of "120": a number cut by the end of the file is not trusted.
      {"CutInsideANumber", R"({"version":1,"ints":{"LevelNo":4,"Coins":12)", R"({"LevelNo":4})",
       {"dropped \"Coins\" (cut off at the end of the file)"}},
      {"CutInsideAString", "{\"version\":1,\"ints\":{\"LevelNo\":4,\"Coi", R"({"LevelNo":4})", {"invalid JSON"}},
      {"RandomBytes", randomBytes(300, 7), "{}", {"invalid JSON"}},
      {"Empty", "", "{}", {"the file is empty"}},
      {"NotAnObject", "[1,2,3]", "{}", {"not a JSON object"}},
      {"WrongTypes",
       R"({"version":1,"ints":{"Coins":"lots","LevelNo":2.5,"Keys":true,"Selected":[1],"rate":{"a":1}},
           "floats":{"BestR":"1.0","X":null}})",
       "{}",
       {"dropped \"Coins\" (not a number)", "dropped \"LevelNo\" (not an integer)", "dropped \"Keys\" (not a number)",
        "dropped \"Selected\" (not a number)", "dropped \"rate\" (not a number)", "dropped \"BestR\" (not a number)"}},
      {"OutOfRange",
       R"({"version":1,"ints":{"Coins":3000000000,"Keys":-2147483649,"UnlockedCH":99999999999999999999999,
           "LevelNo":3},"floats":{"BestR":1e39,"Huge":1e400,"Ok":0.5}})",
       R"({"LevelNo":3,"Ok":0.5})",
       {"dropped \"Coins\" (out of range)", "dropped \"Keys\" (out of range)", "dropped \"UnlockedCH\" (out of range)",
        "dropped \"BestR\" (out of range)", "dropped \"Huge\" (out of range)"}},
      {"MixedGoodAndBad",
       R"({"version":1,"ints":{"Coins":5,"Keys":"2","LevelNo":7},"floats":{"BestR":2,"Bad":null,"Speed":-0.25}})",
       R"({"Coins":5,"LevelNo":7,"BestR":2.0,"Speed":-0.25})",
       {"dropped \"Keys\" (not a number)", "dropped \"Bad\" (not a number)"}},
      {"MissingCommaMidFile", R"({"version":1,"ints":{"Coins":5 "LevelNo":7}})", R"({"Coins":5})", {"invalid JSON"}},
      {"TrailingGarbage", R"({"version":1,"ints":{"Coins":5}} junk)", R"({"Coins":5})", {"invalid JSON"}},
      {"SameKeyInBothSections", R"({"version":1,"ints":{"BestR":1},"floats":{"BestR":2.0,"F":1.5}})",
       R"({"BestR":1,"F":1.5})", {"dropped \"BestR\" (listed as both int and float"}},
      // A key twice: the first value stays (the same rule as for a key in both sections).
      {"DuplicateKey", R"({"version":1,"ints":{"Coins":5,"LevelNo":3,"Coins":9000}})", R"({"Coins":5,"LevelNo":3})",
       {"dropped \"Coins\" (listed twice; kept the first)"}},
      // The JSON reader takes a NUL for the end of the text: what follows must count as damage.
      {"NulThenJunk", std::string(R"({"version":1,"ints":{"Coins":5}})") + '\0' + "junk", R"({"Coins":5})",
       {"a NUL byte at offset 32; the rest is unreadable"}},
      {"NulInsideANumber", std::string(R"({"version":1,"ints":{"Coins":5,"LevelNo":7)") + '\0' + "0}}",
       R"({"Coins":5})", {"a NUL byte at offset", "dropped \"LevelNo\" (cut off"}},
      {"FlatHandEdit", R"({"LevelNo":3,"ints":{"Coins":1},"floats":7,"version":"one"})", R"({"Coins":1})",
       {"ignored entry \"LevelNo\"", "\"floats\" is not an object", "unknown version \"one\""}},
  };
  return c;
}

class DamagedFile : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { Log::clear(); }
  TempDir tmp;
};

TEST_P(DamagedFile, KeepsReadableKeysLogsOnceAndKeepsTheOriginal) {
  const Case& c = GetParam();
  std::string path = tmp.file("prefs.json");
  prefs_test::writeText(path, c.text);

  Prefs p;
  p.open(path);
  EXPECT_EQ(p.dump(), json::parse(c.kept));
  EXPECT_EQ(p.getInt("Missing", 42), 42);

  // Exactly one line, naming the file, what was dropped and where the original went.
  auto lines = Log::tail();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  EXPECT_EQ(line.rfind("prefs: " + path + " is damaged: ", 0), 0u) << line;
  for (const auto& m : c.mentions) EXPECT_NE(line.find(m), std::string::npos) << "missing '" << m << "' in: " << line;
  for (unsigned char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << line;
  auto bad = tmp.namesStartingWith("prefs.json.bad-");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_NE(line.find(tmp.file(bad[0])), std::string::npos) << line;
  EXPECT_EQ(prefs_test::readText(tmp.file(bad[0])), c.text);

  // Until the next flush the damaged file stays; then a clean one replaces it.
  EXPECT_EQ(prefs_test::readText(path), c.text);
  p.flush();
  Log::clear();
  Prefs again;
  again.open(path);
  EXPECT_TRUE(Log::tail().empty()) << Log::tail()[0];
  EXPECT_EQ(again.dump(), json::parse(c.kept));
  EXPECT_EQ(tmp.namesStartingWith("prefs.json.bad-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, DamagedFile, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFileNaming, EachDamageKeepsItsOwnCopy) {
  Log::clear();
  TempDir tmp;
  std::string path = tmp.file("prefs.json");
  for (int i = 0; i < 3; ++i) {
    prefs_test::writeText(path, "garbage " + std::to_string(i));
    Prefs p;
    p.open(path);
    p.flush();
  }
  auto bad = tmp.namesStartingWith("prefs.json.bad-");
  ASSERT_EQ(bad.size(), 3u);
  std::set<std::string> contents;
  for (const auto& b : bad) contents.insert(prefs_test::readText(tmp.file(b)));
  EXPECT_EQ(contents, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
  EXPECT_EQ(Log::tail().size(), 3u);
}

TEST(DamagedFileNaming, ManyProblemsStillMakeOneShortLine) {
  Log::clear();
  TempDir tmp;
  std::string path = tmp.file("prefs.json");
  json j = {{"version", 1}, {"ints", json::object()}};
  for (int i = 0; i < 50; ++i) j["ints"]["k" + std::to_string(i)] = "bad";
  j["ints"]["good"] = 1;
  prefs_test::writeText(path, j.dump());
  Prefs p;
  p.open(path);
  EXPECT_EQ(p.getInt("good", 0), 1);
  ASSERT_EQ(Log::tail().size(), 1u);
  EXPECT_NE(Log::tail()[0].find("and 42 more"), std::string::npos) << Log::tail()[0];
}
}  // namespace

// Thousands of numbers past double range: each one dropped with its own reason, the rest kept.
TEST(DamagedFileNumbers, EveryOverflowingNumberIsDroppedAndTheRestKept) {
  std::string text = "{\"version\": 1, \"ints\": {\"Coins\": 5";
  for (int i = 0; i < 3000; ++i) text += ", \"k" + std::to_string(i) + "\": " + (i % 2 ? "-1e999" : "1e999");
  text += ", \"LevelNo\": 7}, \"floats\": {\"BestR\": 1e400, \"Keep\": 0.5}}";
  const engine::prefsfile::ReadResult r = engine::prefsfile::parse(text);
  ASSERT_EQ(r.values.size(), 3u);
  EXPECT_EQ(r.values.at("Coins").i, 5);
  EXPECT_EQ(r.values.at("LevelNo").i, 7);
  EXPECT_FLOAT_EQ(r.values.at("Keep").f, 0.5f);
  EXPECT_EQ(r.problems.size(), 3001u);
  // A string that merely looks like a huge number is not touched.
  const auto s = engine::prefsfile::parse(R"({"version": 1, "ints": {"1e999": 3}, "floats": {}})");
  EXPECT_TRUE(s.problems.empty());
  EXPECT_EQ(s.values.at("1e999").i, 3);
}

// The writer's layout is the two-space JSON dump it always was, for many keys as for few.
TEST(DamagedFileNumbers, SerializedLayoutIsUnchanged) {
  engine::prefsfile::Entries e;
  e["Coins"] = {false, 120, 0};
  e["BestR"] = {true, 0, 1.f};
  e["Z\"q"] = {false, -3, 0};
  EXPECT_EQ(engine::prefsfile::serialize(e),
            "{\n  \"version\": 1,\n  \"ints\": {\n    \"Coins\": 120,\n    \"Z\\\"q\": -3\n  },\n"
            "  \"floats\": {\n    \"BestR\": 1.0\n  }\n}\n");
  EXPECT_EQ(engine::prefsfile::serialize({}), "{\n  \"version\": 1,\n  \"ints\": {},\n  \"floats\": {}\n}\n");
}
