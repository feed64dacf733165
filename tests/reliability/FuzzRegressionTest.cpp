// Replays every saved fuzz input (fuzz/regressions/<target>/, and the hand-written seeds) through
// the same entry functions as the libFuzzer targets. A crash found once stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace fs = std::filesystem;

namespace {
using Entry = std::function<void(const uint8_t*, size_t)>;

// Regressions come before seeds. Within a folder the order is whatever the directory iterator
// gives, and subfolders are not entered.
std::vector<fs::path> inputs(const std::string& target) {
  std::vector<fs::path> out;
  for (const char* kind : {"regressions", "seeds"}) {
    fs::path dir = fs::path(ROOFTOP_SOURCE_DIR) / "fuzz" / kind / target;
    // A target may have only one of the two folders, and directory_iterator would throw on a
    // missing path.
    if (!fs::is_directory(dir)) continue;
    for (auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path());
  }
  return out;
}

void replay(const std::string& target, const Entry& entry) {
  auto files = inputs(target);
  // Without this, a misspelt target or an empty folder would pass with nothing replayed.
  ASSERT_FALSE(files.empty()) << "no inputs for " << target;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    // A thrown exception fails this input and the loop goes on to the next; an abort or a fatal
    // signal ends the whole test program.
    EXPECT_NO_THROW(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
}
}  // namespace

TEST(FuzzRegressions, SceneLoader) { replay("scene_loader", fuzzentry::sceneLoader); }
TEST(FuzzRegressions, PrefsReader) { replay("prefs_reader", fuzzentry::prefsReader); }
TEST(FuzzRegressions, SimScript) { replay("sim_script", fuzzentry::simScript); }
TEST(FuzzRegressions, SceneStructure) { replay("scene_structure", fuzzentry::sceneStructure); }
