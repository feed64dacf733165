// SIGKILL of `rooftop sim` on a real prefs file at random moments around stage ends and loot
// taps, again and again, each run going on from the file the last kill left:
//  - the file always reads back clean (no damaged-file copy ever appears, no temp files pile up),
//  - every key holds its value from before the run or one it takes in the same run uncut,
//    and the keys written in one frame (a reward claim: "BestR" with "UnlockedCH"/"UnlockedTr")
//    are never seen half-written,
//  - "LevelNo" never goes back.
// Each round: a calibration run finds the frame of the stage end, an uncut run on a copy gives
// the values after and the number of writes, and the killed run does the same on the real file.
// The runs report every moment of every save write to a trace file and hold a few ms at each
// (ROOFTOP_TEST_SAVE_TRACE / ROOFTOP_TEST_SAVE_HOLD_MS), so a write is in progress long enough
// to be hit: nine kills in ten wait for the start of a randomly chosen write of the round and
// land a random moment inside it; one in ten lands anywhere. The trace tells where each kill
// landed. After a kill between writes no temp file may be there (one inside a write may leave
// the one it cut), and a game started on the file afterwards must leave none.
// ROOFTOP_KILLS sets the number of rounds (scripts/killtest.sh runs a few hundred; the suite
// runs 12, 6 under the sanitizers).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// Starts `rooftop sim` with these arguments and extra environment entries ("NAME=value"),
// output to `log`; returns its pid.
pid_t spawnSim(const std::vector<std::string>& args, const std::string& log, std::vector<std::string> env = {}) {
  std::vector<std::string> all = {bin(), "sim"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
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

// The save write moments a traced run reported, in order ("begin" ... "done" per write).
std::vector<std::string> traceOf(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(readText(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

long beginsIn(const std::vector<std::string>& trace) { return std::count(trace.begin(), trace.end(), "begin"); }

// Waits until the traced run has begun its `n`th write or has ended; true when it began it.
bool waitForWriteBegin(const std::string& trace, long n, pid_t pid) {
  for (;;) {
    if (beginsIn(traceOf(trace)) >= n) return true;
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;  // reaped: the caller must not wait again
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

std::vector<std::string> tempFiles(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) out.push_back(e.path().filename().string());
  return out;
}

// The suite's rounds run in six shards, each its own test process, so they run side by side in a
// fraction of the wall time. ROOFTOP_KILLS asks for that many rounds, all in the first shard.
constexpr int kShards = 6;
int killRounds(int shard) {
  if (const char* v = std::getenv("ROOFTOP_KILLS")) return shard == 0 ? std::max(1, std::atoi(v)) : 0;
#ifdef __SANITIZE_ADDRESS__
  return 1;  // the sanitizer build's unoptimised sim is some twenty times slower; each round checks the same
#else
  return 2;
#endif
}
}  // namespace

// In the traced runs a write holds this long at each of its first four moments.
constexpr int kHoldMs = 4;
// The stages the rounds race on: from the first, one more per win, back to the first at the last.
constexpr int kFirstStage = 3, kHighestStage = 12;
const std::vector<std::string> kWriteMoments = {"begin", "written", "synced", "replaced", "done"};

class SimKill : public ::testing::TestWithParam<int> {};

TEST_P(SimKill, SavedProgressSurvivesSigkillAroundStageEndsAndLootTaps) {
  ASSERT_TRUE(fs::exists(bin())) << bin() << " is missing";
  const int shard = GetParam();
  const int rounds = killRounds(shard);
  if (rounds == 0) GTEST_SKIP() << "ROOFTOP_KILLS runs every round in the first shard";
  const fs::path dir =
      fs::temp_directory_path() / ("rooftop-killtest-" + std::to_string(getpid()) + "-" + std::to_string(shard));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  const std::string prefs = (dir / "save" / "prefs.json").string();
  const std::string copy = (dir / "uncut.json").string();
  const std::string log = (dir / "sim.log").string();
  const std::string trace = (dir / "trace.txt").string();
  const std::vector<std::string> traced = {"ROOFTOP_TEST_SAVE_TRACE=" + trace,
                                           "ROOFTOP_TEST_SAVE_HOLD_MS=" + std::to_string(kHoldMs)};
  // Mid-game with two keys: the first win opens the chest; later rounds win and lose. The shards
  // start on stages of their own, one apart, where most seeds still win.
  const int firstStage = kFirstStage + shard;
  writeText(prefs, "{\"version\": 1, \"ints\": {\"LevelNo\": " + std::to_string(firstStage) + ", \"Keys\": 2, \"Coins\": 50}, \"floats\": {\"BestR\": 1.0}}\n");

  std::mt19937 rng(99 + shard);
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  int lostRounds = 0, aimed = 0, betweenWrites = 0, finishedBeforeKill = 0;
  std::map<std::string, int> insideAt;  // kills inside a write, by the last moment it reached
  int insideKills = 0, played = 0;
  // On a loaded machine the poll can see a write begin too late to land inside it; until an aimed
  // kill has landed inside one, a few more rounds are run rather than the aim taken as broken.
  constexpr int kExtraRounds = 6;
  for (int round = 0; round < rounds || (aimed > 0 && insideKills == 0 && round < rounds + kExtraRounds); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ++played;
    Saved before = readSaved(prefs);
    ASSERT_TRUE(before.ok) << before.problem;
    if (before.i("LevelNo", 1) >= kHighestStage) {
      // Back to a stage where races are won and lost (higher up nearly every race is lost and
      // writes nothing; at 101 there is no race at all). The other keys go on as they are.
      before.values["LevelNo"] = engine::prefsfile::Entry{false, kFirstStage, 0};
      writeText(prefs, engine::prefsfile::serialize(before.values));
    }
    const std::string beforeText = readText(prefs);

    // 1. Where does the stage end? (A copy, uncut.) A lost race writes nothing, so most rounds
    //    look for a seed that wins (up to three); one in five races whatever its seed gives.
    writeText((dir / "race.json").string(),
              json{{"actions", {{{"at", 0.5}, {"press", "Canvas/GamePanel/PlayButton"}},
                                {{"at", 0}, {"afterEvent", "stageEnded"}, {"dump", "end"}},
                                {{"at", 0}, {"afterEvent", "stageEnded"}, {"stop", true}}}}}
                  .dump());
    const std::string dump = (dir / "dump.json").string();
    const int tries = round % 5 == 4 ? 1 : 3;
    std::string seed;
    double end = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
      seed = std::to_string(1 + (round + attempt * 5) % 11);
      writeText(copy, beforeText);
      ASSERT_EQ(waitExit(spawnSim({"--seed", seed, "--prefs", copy, "--seconds", "600", "--quiet", "--script",
                                   (dir / "race.json").string(), "--dump", dump},
                                  log)),
                0)
          << readText(log);
      const json d = json::parse(readText(dump));
      ASSERT_FALSE(d["dumps"].empty()) << "the race did not end in 600 s";
      end = d["dumps"][0]["unscaledTime"].get<double>();
      bool won = false;
      for (const json& e : d["dumps"][0]["events"])
        if (e["name"] == "stageEnded") won = e["fields"]["won"] == 1;
      if (won) break;
    }

    // 2. The whole round uncut and traced, on a fresh copy: the values after, how long it takes
    //    and how many writes it makes, each of them reporting its moments in order.
    const std::string script = (dir / "round.json").string();
    writeText(script, fullScript(end).dump());
    writeText(copy, beforeText);
    const std::vector<std::string> args = {"--seed", seed, "--seconds", "600", "--quiet", "--script", script};
    std::vector<std::string> uncutArgs = args;
    uncutArgs.insert(uncutArgs.end(), {"--prefs", copy});
    fs::remove(trace);
    auto t0 = Clock::now();
    ASSERT_EQ(waitExit(spawnSim(uncutArgs, log, traced)), 0) << readText(log);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const Saved after = readSaved(copy);
    ASSERT_TRUE(after.ok) << after.problem;
    const std::vector<std::string> uncutTrace = traceOf(trace);
    const long writes = beginsIn(uncutTrace);
    for (size_t i = 0; i < uncutTrace.size(); ++i)
      ASSERT_EQ(uncutTrace[i], kWriteMoments[i % kWriteMoments.size()]) << "write moment " << i << " out of order";
    ASSERT_EQ(uncutTrace.size() % kWriteMoments.size(), 0u) << "an uncut write did not finish";
    if (writes == 0) {
      ++lostRounds;  // a lost race saves nothing: no write to aim at
      ASSERT_EQ(readText(copy), beforeText);
    }

    // 3. The same on the real file, killed inside a randomly chosen write (a random moment of
    //    its held steps), or one time in ten at any moment of the run.
    std::vector<std::string> killArgs = args;
    killArgs.insert(killArgs.end(), {"--prefs", prefs});
    const bool anywhere = writes == 0 || uniform(0, 1) < 0.1;
    fs::remove(trace);
    pid_t pid = spawnSim(killArgs, log, traced);
    ASSERT_GT(pid, 0);
    bool reaped = false;
    if (anywhere) {
      std::this_thread::sleep_for(std::chrono::duration<double>(uniform(0, 1.05) * wall));
    } else {
      ++aimed;
      const long target = std::uniform_int_distribution<long>(1, writes)(rng);
      if (waitForWriteBegin(trace, target, pid))
        std::this_thread::sleep_for(std::chrono::duration<double>(uniform(0, 0.95) * 4 * kHoldMs / 1000.0));
      else
        reaped = true;
    }
    bool finished = reaped;
    if (!reaped) {
      kill(pid, SIGKILL);
      finished = waitExit(pid) >= 0;
    }
    const std::vector<std::string> killedTrace = traceOf(trace);
    const std::string reached = finished || killedTrace.empty() ? "done" : killedTrace.back();
    const bool inside = reached != "done";
    if (finished)
      ++finishedBeforeKill;
    else if (inside)
      ++insideAt[reached], ++insideKills;
    else
      ++betweenWrites;

    // 4. What is on disk now: no temp file unless the kill cut a write before its rename.
    const Saved now = readSaved(prefs);
    ASSERT_TRUE(now.ok) << now.problem << " (killed at \"" << reached << "\")";
    for (auto& e : fs::directory_iterator(dir / "save"))
      ASSERT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << "a damaged-file copy appeared";
    const bool tempMayBeThere = reached == "begin" || reached == "written" || reached == "synced";
    ASSERT_LE(tempFiles(dir / "save").size(), tempMayBeThere ? 1u : 0u)
        << "temp files beside the prefs file after a kill at \"" << reached << "\"";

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
  int inside = 0;
  std::string where;
  for (const std::string& m : kWriteMoments)
    if (insideAt.count(m)) {
      inside += insideAt[m];
      where += (where.empty() ? "" : ", ") + std::to_string(insideAt[m]) + " after \"" + m + "\"";
    }
  std::printf("SimKill: %d rounds (%d lost, writing nothing); %d kills inside a write (%s), %d between writes, "
              "%d runs finished first; %d kills were aimed at a write; stage %d\n",
              played, lostRounds, inside, where.c_str(), betweenWrites, finishedBeforeKill, aimed,
              readSaved(prefs).i("LevelNo", 1));
  // The aim itself is under test: kills that never land inside a write would prove nothing.
  if (aimed > 0) {
    EXPECT_GT(inside, 0) << "no aimed kill landed inside a write";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shards, SimKill, ::testing::Range(0, kShards));
