// SIGKILL of `rooftop sim` on a real prefs file at random moments around stage ends and loot
// taps, again and again, each run going on from the file the last kill left:
//  - the file always reads back clean (no damaged-file copy ever appears, no temp files pile up),
//  - every key holds its value from before the run or one it takes in the same run uncut,
//    and the keys written in one frame (a reward claim: "BestR" with "UnlockedCH"/"UnlockedTr")
//    are never seen half-written,
//  - "LevelNo" never goes back.
// Each round: a calibration run finds the frame of the stage end, an uncut run on a copy gives
// the values after, and the killed run does the same on the real file. Most kills are aimed into
// the round's writes: the test watches the file and kills a random short while after its first
// replacement (the stage end), while the loot writes follow; one in ten lands anywhere. After
// each kill a game started on the file must leave no temp file behind.
// ROOFTOP_KILLS sets the number of rounds (scripts/killtest.sh runs a few hundred).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PrefsFile.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kIntKeys = {"LevelNo", "Coins", "Keys", "UnlockedCH", "UnlockedTr", "Selected",
                                           "Selectedbrec", "rate"};

// The rooftop executable of this build (ROOFTOP_BIN overrides).
std::string bin() {
  const char* b = std::getenv("ROOFTOP_BIN");
  return b ? b : ROOFTOP_BIN_PATH;
}

// Starts `rooftop sim` with these arguments, output to `log`; returns its pid.
pid_t spawnSim(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> all = {bin(), "sim"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

int waitExit(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

struct Saved {
  bool ok = false;
  std::string problem;
  engine::prefsfile::Entries values;
  int i(const std::string& k, int def = 0) const {
    auto it = values.find(k);
    return it == values.end() || it->second.isFloat ? def : it->second.i;
  }
  float f(const std::string& k) const {
    auto it = values.find(k);
    return it == values.end() || !it->second.isFloat ? 0.f : it->second.f;
  }
};

Saved readSaved(const std::string& path) {
  Saved s;
  std::string text, err;
  bool missing = false;
  if (!engine::prefsfile::readFile(path, text, missing, err)) {
    s.problem = missing ? "the prefs file is gone" : err;
    return s;
  }
  auto r = engine::prefsfile::parse(text);
  if (!r.problems.empty()) {
    s.problem = "the prefs file reads back damaged: " + r.problems.front();
    return s;
  }
  s.ok = true;
  s.values = r.values;
  return s;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream o(path, std::ios::binary);
  o << text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A race, then the loot when it was won (rewarded entry, watched), three chest taps and Back.
// `end` is the unscaled time of the stage end frame, from the calibration run.
json fullScript(double end) {
  json a = json::array();
  a.push_back({{"at", 0.5}, {"press", "Canvas/GamePanel/PlayButton"}});
  a.push_back({{"at", 0}, {"ad", true}});
  a.push_back({{"at", end + 0.3}, {"press", "Canvas/EndPanel/WinPanel/InstantLoot"}});
  a.push_back({{"at", end + 0.3}, {"press", "Canvas/EndPanel/WinPanel/Loot"}});
  a.push_back({{"at", end + 0.8}, {"press", "LootPanel/LootCanvas/Chests/Chest1"}});
  a.push_back({{"at", end + 2.3}, {"press", "LootPanel/LootCanvas/Chests/Chest4"}});
  a.push_back({{"at", end + 3.8}, {"press", "LootPanel/LootCanvas/Chests/Chest7"}});
  a.push_back({{"at", end + 5.5}, {"press", "LootPanel/LootCanvas/BackButton"}});
  a.push_back({{"at", end + 5.6}, {"press", "Canvas/EndPanel/LosePanel/RestartButton"}});
  a.push_back({{"at", end + 5.6}, {"press", "Canvas/EndPanel/WinPanel/Continue"}});
  a.push_back({{"at", end + 6.0}, {"stop", true}});
  return {{"actions", a}};
}

// The file's identity: every atomic replace gives it a new inode.
struct FileStamp {
  ino_t ino = 0;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileStamp stampOf(const std::string& path) {
  struct stat st {};
  FileStamp s;
  if (::stat(path.c_str(), &st) == 0) {
    s.ino = st.st_ino;
    s.mtime = st.st_mtim;
  }
  return s;
}

// Waits until `path` is replaced or the process ends; true when it was replaced.
bool waitForWrite(const std::string& path, pid_t pid) {
  const FileStamp before = stampOf(path);
  for (;;) {
    if (!(stampOf(path) == before)) return true;
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;  // reaped: the caller must not wait again
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

std::vector<std::string> tempFiles(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().filename().string());
  return out;
}

int killRounds() {
  const char* v = std::getenv("ROOFTOP_KILLS");
  return v ? std::max(1, std::atoi(v)) : 12;
}
}  // namespace

TEST(SimKill, SavedProgressSurvivesSigkillAroundStageEndsAndLootTaps) {
  ASSERT_TRUE(fs::exists(bin())) << bin() << " is missing";
  const fs::path dir = fs::temp_directory_path() / ("rooftop-killtest-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  const std::string prefs = (dir / "save" / "prefs.json").string();
  const std::string copy = (dir / "uncut.json").string();
  const std::string log = (dir / "sim.log").string();
  // Mid-game with two keys: the first win opens the chest; later rounds win and lose.
  writeText(prefs, "{\"version\": 1, \"ints\": {\"LevelNo\": 20, \"Keys\": 2, \"Coins\": 50}, \"floats\": {\"BestR\": 1.0}}\n");

  std::mt19937 rng(99);
  const int rounds = killRounds();
  int landedAfterAWrite = 0, landedBeforeAnyWrite = 0, finishedBeforeKill = 0, roundsWithoutWrites = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string seed = std::to_string(1 + round % 7);
    const Saved before = readSaved(prefs);
    ASSERT_TRUE(before.ok) << before.problem;
    const std::string beforeText = readText(prefs);

    // 1. Where does the stage end? (A copy, uncut.)
    writeText(copy, beforeText);
    writeText((dir / "race.json").string(),
              json{{"actions", {{{"at", 0.5}, {"press", "Canvas/GamePanel/PlayButton"}},
                                {{"at", 0}, {"afterEvent", "stageEnded"}, {"dump", "end"}},
                                {{"at", 0}, {"afterEvent", "stageEnded"}, {"stop", true}}}}}
                  .dump());
    const std::string dump = (dir / "dump.json").string();
    ASSERT_EQ(waitExit(spawnSim({"--seed", seed, "--prefs", copy, "--seconds", "600", "--quiet", "--script",
                                 (dir / "race.json").string(), "--dump", dump},
                                log)),
              0)
        << readText(log);
    const json d = json::parse(readText(dump));
    ASSERT_FALSE(d["dumps"].empty()) << "the race did not end in 600 s";
    const double end = d["dumps"][0]["unscaledTime"].get<double>();

    // 2. The whole round uncut, on a fresh copy: the values after, and how long it takes.
    const std::string script = (dir / "round.json").string();
    writeText(script, fullScript(end).dump());
    writeText(copy, beforeText);
    const std::vector<std::string> args = {"--seed", seed, "--seconds", "600", "--quiet", "--script", script};
    auto t0 = Clock::now();
    std::vector<std::string> uncutArgs = args;
    uncutArgs.insert(uncutArgs.end(), {"--prefs", copy});
    ASSERT_EQ(waitExit(spawnSim(uncutArgs, log)), 0) << readText(log);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const Saved after = readSaved(copy);
    ASSERT_TRUE(after.ok) << after.problem;

    // 3. The same on the real file, killed a random short while after its first write (inside
    //    the stage end and loot writes), now and then at any moment of the run.
    std::vector<std::string> killArgs = args;
    killArgs.insert(killArgs.end(), {"--prefs", prefs});
    const bool anywhere = std::uniform_real_distribution<double>(0, 1)(rng) < 0.1;
    pid_t pid = spawnSim(killArgs, log);
    ASSERT_GT(pid, 0);
    bool reaped = false;
    if (anywhere) {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::uniform_real_distribution<double>(0, 1.05)(rng) * wall));
    } else if (waitForWrite(prefs, pid)) {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::uniform_real_distribution<double>(0, 0.4)(rng) * wall));
    } else {
      reaped = true;
    }
    if (reaped) {
      ++finishedBeforeKill;
    } else {
      kill(pid, SIGKILL);
      if (waitExit(pid) >= 0) ++finishedBeforeKill;
    }

    // 4. What is on disk now: at most the one temp file of a write that the kill cut.
    const Saved now = readSaved(prefs);
    ASSERT_TRUE(now.ok) << now.problem;
    for (auto& e : fs::directory_iterator(dir / "save"))
      ASSERT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << "a damaged-file copy appeared";
    ASSERT_LE(tempFiles(dir / "save").size(), 1u) << "temp files pile up beside the prefs file";

    for (const std::string& k : kIntKeys) {
      const int b = before.i(k), a = after.i(k), n = now.i(k);
      if (k == "Coins" || k == "UnlockedCH" || k == "UnlockedTr") {
        // Written once per chest tap: anything from before to after.
        EXPECT_TRUE(n >= std::min(a, b) && n <= std::max(a, b)) << k << ": " << n << " not between " << b << " and " << a;
      } else if (k == "Keys") {
        // Stage end writes the next key count, the loot entry then 0.
        const int stageEnd = b == 0 ? 1 : b == 1 ? 2 : b == 2 ? 0 : b;
        EXPECT_TRUE(n == b || n == a || n == stageEnd || n == 0) << "Keys: " << n << " (before " << b << ", after " << a << ")";
      } else {
        EXPECT_TRUE(n == b || n == a) << k << ": " << n << " is neither " << b << " nor " << a;
      }
    }
    EXPECT_GE(now.i("LevelNo", 1), before.i("LevelNo", 1)) << "\"LevelNo\" went back";
    EXPECT_TRUE(now.f("BestR") >= before.f("BestR") && now.f("BestR") <= after.f("BestR"));
    // A claim writes "BestR" with its unlock count in one frame: the file holds both or neither.
    const int claims = (now.i("UnlockedCH") - before.i("UnlockedCH")) + (now.i("UnlockedTr") - before.i("UnlockedTr"));
    EXPECT_EQ(now.f("BestR") - before.f("BestR"), float(claims)) << "a reward claim was half written";
    if (readText(copy) == beforeText)
      ++roundsWithoutWrites;  // a lost race saves nothing: no write to aim at
    else
      (readText(prefs) == beforeText ? landedBeforeAnyWrite : landedAfterAWrite)++;

    // 5. A game started on the file clears what a killed one left: no temp file at all, and
    //    beside the save only its lock file.
    ASSERT_EQ(waitExit(spawnSim({"--prefs", prefs, "--seconds", "0", "--quiet"}, log)), 0) << readText(log);
    EXPECT_EQ(tempFiles(dir / "save"), std::vector<std::string>{}) << "a clean start left temp files";
    for (auto& e : fs::directory_iterator(dir / "save")) {
      const std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "prefs.json" || n == "prefs.json.lock") << "unexpected file " << n;
    }
    if (HasFailure()) break;
  }
  std::printf("SimKill: %d rounds (%d of them lost, writing nothing), %d kills after a write of the round, %d before any, "
              "%d runs finished first; stage %d\n",
              rounds, roundsWithoutWrites, landedAfterAWrite, landedBeforeAnyWrite, finishedBeforeKill,
              readSaved(prefs).i("LevelNo", 1));
  fs::remove_all(dir);
}
