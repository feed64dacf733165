// Whether progress reaches the disk, and what the store says when it cannot: one writer per save
// (a second process reads but never writes), saves that fail are retried with backoff, an
// existing file keeps its permissions and a read-only one is not replaced, and without a home
// folder nothing is written anywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "platform/core/Events.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/SaveLock.h"
#include "platform/prefs/TempDir.h"

using engine::Log;
using engine::Prefs;
using engine::SaveState;
using prefs_test::TempDir;

namespace {
namespace fs = std::filesystem;

// Runs `body` in a forked child process; its return value is the child's exit code.
int inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
    }
    ::_exit(rc);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
}

int savedLevel(const std::string& path) {
  Prefs q;
  q.open(path);
  return q.getInt("LevelNo", -1);
}

// Another game on the same save: this test program started again as a separate process (a forked
// copy would share this process's lock), running only PrefsSecondProcess.Body in `mode`.
int secondProcess(const std::string& path, const std::string& mode) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ROOFTOP_SECOND_PATH", path.c_str(), 1);
    ::setenv("ROOFTOP_SECOND_MODE", mode.c_str(), 1);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::execl("/proc/self/exe", "test_prefs", "--gtest_filter=PrefsSecondProcess.Body", static_cast<char*>(nullptr));
    ::_exit(92);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
}

TEST(PrefsSecondProcess, Body) {
  const char* path = std::getenv("ROOFTOP_SECOND_PATH");
  const char* mode = std::getenv("ROOFTOP_SECOND_MODE");
  if (!path || !mode) GTEST_SKIP() << "runs only as the second process of the PrefsSaveState tests";
  Log::clear();
  Prefs second;
  second.open(path);
  if (std::string(mode) == "stale-write") {
    // Sees the progress, is told it runs without saving, and its stale write never lands.
    EXPECT_EQ(second.saveState(), SaveState::InUseElsewhere);
    EXPECT_EQ(second.getInt("LevelNo", 0), 5);
    EXPECT_TRUE(Log::contains("prefs: " + std::string(path) +
                              " is in use by another running game; this session runs without saving"));
    second.setInt("LevelNo", 2);
    for (int f = 0; f < 10; ++f) second.endOfFrame();
    second.flush();
    EXPECT_EQ(second.saveState(), SaveState::InUseElsewhere);
  } else if (std::string(mode) == "save") {
    second.setInt("LevelNo", 7);
    second.flush();
    EXPECT_EQ(second.saveState(), SaveState::Saved);
  }
}

TEST(PrefsSaveState, SecondProcessOnTheSaveReadsButNeverWrites) {
  Log::clear();
  TempDir tmp;
  const std::string path = tmp.file("prefs.json");
  Prefs first;
  first.open(path);
  first.setInt("LevelNo", 5);
  first.flush();
  ASSERT_EQ(first.saveState(), SaveState::Saved);

  EXPECT_EQ(secondProcess(path, "stale-write"), 0);
  EXPECT_EQ(savedLevel(path), 5);

  // The first one goes on saving; once it lets go, the next process may save.
  first.setInt("LevelNo", 6);
  first.flush();
  EXPECT_EQ(savedLevel(path), 6);  // (a store of the same process shares the lock)
  first.openInMemory();
  EXPECT_EQ(secondProcess(path, "save"), 0);
  EXPECT_EQ(savedLevel(path), 7);
  EXPECT_TRUE(tmp.namesStartingWith("prefs.json.tmp").empty());
}

TEST(PrefsSaveState, SecondProcessLeavesTheFirstOnesTempFilesAlone) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.json");
  Prefs first;
  first.open(path);
  // A write of the first game in progress, as a second game starting would find it.
  prefs_test::writeText(tmp.file("prefs.json.tmp-abcdef"), "{}");
  EXPECT_EQ(secondProcess(path, "open"), 0);
  EXPECT_EQ(tmp.namesStartingWith("prefs.json.tmp").size(), 1u);
}

struct Impossible {
  const char* name;
  std::function<std::string(const TempDir&)> setUp;  // returns the save path
  const char* problem;                               // part of saveProblem()
  bool fullDisk = false;  // the child may write no more than 16 bytes to any file
};

void PrintTo(const Impossible& c, std::ostream* os) { *os << c.name; }

class SavingImpossible : public ::testing::TestWithParam<Impossible> {};

// Each case in a child process, so that the file size limit stays there.
TEST_P(SavingImpossible, StateSaysSoLogsOnceAndKeepsRetrying) {
  const Impossible& c = GetParam();
  TempDir tmp;
  const std::string path = c.setUp(tmp);
  const std::string before = prefs_test::readText(path);
  const int rc = inChild([&] {
    if (c.fullDisk) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{16, 16};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    Log::clear();
    Prefs p;
    p.open(path);
    p.setInt("LevelNo", p.getInt("LevelNo", 1) + 1);
    for (int f = 0; f < 300; ++f) {
      p.endOfFrame();
      if (p.saveState() != SaveState::Retrying) return 10;
    }
    if (!p.dirty()) return 11;
    if (p.saveProblem().find(c.problem) == std::string::npos) return 12;
    size_t lines = 0;
    for (auto& l : Log::tail()) lines += l.rfind("prefs: cannot save " + path + " (", 0) == 0;
    return lines == 1 ? 0 : 13;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(prefs_test::readText(path), before) << "the save changed";
  EXPECT_TRUE(tmp.namesStartingWith("prefs.json.tmp").empty());
}

const std::vector<Impossible>& impossibleCases() {
  static const std::vector<Impossible> c = {
      // A regular file where the save's folder should be (a folder that cannot be made).
      {"FolderCannotBeMade",
       [](const TempDir& t) {
         prefs_test::writeText(t.file("blocker"), "x");
         return t.file("blocker/rooftop/prefs.json");
       },
       "blocker"},
      // The save file is read-only: left as it is (not replaced with a writable copy).
      {"ReadOnlyFile",
       [](const TempDir& t) {
         const std::string p = t.file("prefs.json");
         prefs_test::writeText(p, "{\"version\": 1, \"ints\": {\"LevelNo\": 4}, \"floats\": {}}\n");
         ::chmod(p.c_str(), 0444);
         return p;
       },
       "is read-only"},
      {"DiskFull", [](const TempDir& t) { return t.file("prefs.json"); }, "cannot write", true},
  };
  return c;
}

INSTANTIATE_TEST_SUITE_P(Prefs, SavingImpossible, ::testing::ValuesIn(impossibleCases()),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PrefsSaveState, FailingSaveIsRetriedWithBackoffUntilItWorks) {
  Log::clear();
  TempDir tmp;
  prefs_test::writeText(tmp.file("blocker"), "x");
  const std::string path = tmp.file("blocker/rooftop/prefs.json");
  Prefs p;
  p.open(path);
  p.setInt("Coins", 3);
  for (int f = 0; f < 300; ++f) p.endOfFrame();
  ASSERT_EQ(p.saveState(), SaveState::Retrying);
  fs::remove(tmp.file("blocker"));
  int frames = 0;
  while (p.saveState() != SaveState::Saved && frames < 1000) {
    p.endOfFrame();
    ++frames;
  }
  // Backed off (not tried every frame), but never waiting longer than the longest step.
  EXPECT_GT(frames, 1);
  EXPECT_LE(frames, Prefs::kMaxRetryFrames + 1);
  EXPECT_TRUE(p.saveProblem().empty());
  EXPECT_TRUE(Log::contains("prefs: saved " + path + " again"));
  EXPECT_EQ(savedLevel(path), -1);
  Prefs q;
  q.open(path);
  EXPECT_EQ(q.getInt("Coins", 0), 3);
}

// "saveFailed" goes out once per streak of unsaved changes, with the file and the reason the
// state gives; a save that works ends the streak. A store that cannot save at all (no home
// folder) says so at its first change; one in memory by choice never does.
TEST(PrefsSaveState, EachStreakOfFailedSavesPublishesOneSaveFailed) {
  engine::EventChannel channel;
  std::vector<engine::GameEvent> got;
  channel.subscribe([&](const engine::GameEvent& e) { got.push_back(e); }, engine::kSaveFailed);
  TempDir tmp;
  prefs_test::writeText(tmp.file("blocker"), "x");
  const std::string path = tmp.file("blocker/rooftop/prefs.json");
  Prefs p;
  p.publishFailuresTo(&channel);
  p.open(path);
  p.setInt("Coins", 3);
  for (int f = 0; f < 300; ++f) p.endOfFrame();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].stringField("file"), path);
  EXPECT_EQ(got[0].stringField("reason"), p.saveProblem());
  EXPECT_NE(got[0].stringField("reason").find("blocker"), std::string::npos);

  fs::remove(tmp.file("blocker"));
  for (int f = 0; f < 100; ++f) p.endOfFrame();
  ASSERT_EQ(p.saveState(), SaveState::Saved);
  EXPECT_EQ(got.size(), 1u);
  ::chmod(path.c_str(), 0444);  // a new streak: the save turned read-only
  p.setInt("Coins", 4);
  for (int f = 0; f < 10; ++f) p.endOfFrame();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[1].stringField("reason").find("is read-only"), std::string::npos);

  p.open("");  // no home folder: nothing to say until there is something to save
  EXPECT_EQ(got.size(), 2u);
  p.setInt("Coins", 5);
  for (int f = 0; f < 10; ++f) p.endOfFrame();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].stringField("file"), "");
  EXPECT_NE(got[2].stringField("reason").find("no home folder"), std::string::npos);

  p.openInMemory();
  p.setInt("Coins", 6);
  p.flush();
  EXPECT_EQ(got.size(), 3u);
  p.publishFailuresTo(nullptr);
}

TEST(PrefsSaveState, ExistingFileKeepsItsPermissions) {
  TempDir tmp;
  const std::string path = tmp.file("prefs.json");
  prefs_test::writeText(path, "{\"version\": 1, \"ints\": {}, \"floats\": {}}\n");
  ::chmod(path.c_str(), 0644);
  Prefs p;
  p.open(path);
  p.setInt("Keys", 1);
  p.flush();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(savedLevel(path), -1);
}

TEST(PrefsSaveState, NoHomeFolderMeansNoSaveAnywhere) {
  Log::clear();
  const char* oldHome = std::getenv("HOME");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "relative/home", 1);  // a relative home is no home (it is the current folder)
  const std::string path = Prefs::defaultPath();
  EXPECT_TRUE(path.empty() || path[0] == '/') << path;  // the passwd entry, or nothing
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);

  Prefs p;
  p.open("");
  EXPECT_EQ(p.saveState(), SaveState::Off);
  EXPECT_NE(p.saveProblem().find("no home folder"), std::string::npos);
  p.setInt("LevelNo", 2);
  p.flush();
  EXPECT_EQ(p.getInt("LevelNo", 1), 2);  // the session still plays
  EXPECT_FALSE(fs::exists("rooftop"));
  EXPECT_TRUE(Log::contains("prefs: no home folder to save in (HOME is not set and there is no passwd entry); "
                            "progress this session stays in memory only"));
}
}  // namespace
