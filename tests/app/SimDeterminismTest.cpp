// The simulator is deterministic: the same scene, script and seed give byte-identical dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

std::string rooftopBinary() {
  // The environment variable wins over the path under the build directory.
  if (const char* b = std::getenv("ROOFTOP_BIN")) return b;
  return std::string(ROOFTOP_BIN_DIR) + "/app/rooftop";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each test a scratch directory; the process id in its name keeps test processes running at
// the same time apart.
struct SimRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("rooftop-determinism-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A stage-3 race on the small race scene: start, run, dump mid-race and at the end.
    std::ofstream(dir / "script.json") << R"({"actions": [
      {"at": 0.5, "press": "Canvas/GamePanel/PlayButton"},
      {"at": 4, "dump": "mid-race"},
      {"at": 0, "afterEvent": "stageEnded", "dump": "stage end"}
    ]})";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string run(int seed, const std::string& name) {
    // Each run gets its own freshly written prefs file, so no progress saved by one run can reach
    // the next and upset the comparison.
    const fs::path prefs = dir / (name + ".prefs.json");
    std::ofstream(prefs) << R"({"version": 1, "ints": {"LevelNo": 3}, "floats": {}})";
    const fs::path dump = dir / (name + ".json");
    const std::string cmd = "\"" + rooftopBinary() + "\" sim --quiet --seconds 12 --seed " + std::to_string(seed) +
                            " --prefs \"" + prefs.string() + "\" --script \"" + (dir / "script.json").string() +
                            "\" --scene-file \"" + ROOFTOP_TEST_DIR + "/race/race_scene.json\" --dump \"" +
                            dump.string() + "\" > /dev/null 2>&1";
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a string. After a failure the dump may be missing, and slurp then gives an empty
    // string.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return slurp(dump);
  }
};

TEST_F(SimRun, SameSeedSameBytesOtherSeedOtherRace) {
  ASSERT_TRUE(fs::exists(rooftopBinary())) << rooftopBinary();
  const std::string a = run(11, "a");
  const std::string b = run(11, "b");
  // Two empty dumps would compare equal, so the size is checked before the comparison.
  ASSERT_GT(a.size(), 1000u);
  // Testing a bool keeps a failure from printing both dumps in full.
  EXPECT_TRUE(a == b) << "two runs with the same seed differ";
  const std::string c = run(12, "c");
  EXPECT_FALSE(a == c) << "another seed should draw other names or courses";
}
}  // namespace
