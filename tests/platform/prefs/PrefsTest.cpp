// Round trip, type separation, paths and the cheap no-op flush of the preference store.
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/TempDir.h"

using engine::Log;
using engine::Prefs;
using prefs_test::TempDir;

namespace {
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::clear(); }
  TempDir tmp;
};

TEST_F(PrefsTest, ValuesSurviveReopenExactly) {
  std::string path = tmp.file("nested/dir/prefs.json");  // directories are created on flush
  {
    Prefs p;
    p.open(path);
    EXPECT_EQ(p.getInt("LevelNo", 1), 1);  // fresh install: defaults
    p.setInt("LevelNo", 4);
    p.setInt("Coins", -2147483647 - 1);
    p.setInt("Keys", 2147483647);
    p.setFloat("BestR", 3.0f);
    p.setFloat("Tiny", 0.1f);
    p.setFloat("Neg", -1.25e-30f);
    p.setInt("名", 7);  // keys are arbitrary UTF-8 strings
    p.flush();
    EXPECT_FALSE(p.dirty());
  }
  Prefs q;
  q.open(path);
  EXPECT_EQ(q.getInt("LevelNo", 1), 4);
  EXPECT_EQ(q.getInt("Coins", 0), -2147483647 - 1);
  EXPECT_EQ(q.getInt("Keys", 0), 2147483647);
  EXPECT_EQ(q.getFloat("BestR", 0), 3.0f);
  EXPECT_EQ(q.getFloat("Tiny", 0), 0.1f);
  EXPECT_EQ(q.getFloat("Neg", 0), -1.25e-30f);
  EXPECT_EQ(q.getInt("名", 0), 7);
  EXPECT_EQ(q.getInt("Missing", 9), 9);
  EXPECT_TRUE(Log::tail().empty());

  // Human-readable: floats as the short decimal, each section sorted.
  std::string text = prefs_test::readText(path);
  EXPECT_NE(text.find("\"Tiny\": 0.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"BestR\": 3.0"), std::string::npos) << text;
  EXPECT_EQ(q.dump(), nlohmann::json::parse(R"({"BestR":3.0,"Coins":-2147483648,"Keys":2147483647,
      "LevelNo":4,"Neg":-1.25e-30,"Tiny":0.1,"名":7})"));
  EXPECT_TRUE(q.dump()["BestR"].is_number_float());
}

TEST_F(PrefsTest, KeyKeepsTypeOfItsLastWrite) {
  std::string path = tmp.file("prefs.json");
  Prefs p;
  p.open(path);
  p.setInt("Coins", 5);
  p.setFloat("BestR", 2.0f);
  EXPECT_EQ(p.getFloat("Coins", -1.0f), -1.0f);  // an int key read as float gives the default
  EXPECT_EQ(p.getInt("BestR", -1), -1);          // and the reverse
  EXPECT_TRUE(p.hasKey("Coins"));
  EXPECT_TRUE(Log::tail().empty());

  // Writing the other type replaces the value and says so.
  p.setFloat("Coins", 1.5f);
  EXPECT_EQ(p.getInt("Coins", -1), -1);
  EXPECT_EQ(p.getFloat("Coins", 0), 1.5f);
  EXPECT_TRUE(Log::contains("prefs: key \"Coins\" changed from int to float"));
  p.flush();

  Prefs q;
  q.open(path);
  EXPECT_EQ(q.getFloat("Coins", 0), 1.5f);
  EXPECT_EQ(q.getInt("Coins", -1), -1);
  EXPECT_EQ(q.getFloat("BestR", 0), 2.0f);
}

TEST_F(PrefsTest, NonFiniteFloatIsRefused) {
  Prefs p;
  p.openInMemory();
  p.setFloat("BestR", 1.0f);
  p.setFloat("BestR", NAN);
  p.setFloat("BestR", INFINITY);
  EXPECT_EQ(p.getFloat("BestR", 0), 1.0f);
  EXPECT_EQ(Log::count("prefs: refused a non-finite value for \"BestR\"; the stored value is unchanged"), 2u);
}

TEST_F(PrefsTest, FlushWritesOnlyWhenSomethingChanged) {
  std::string path = tmp.file("prefs.json");
  Prefs p;
  p.open(path);
  p.flush();  // nothing written yet: no file
  EXPECT_FALSE(std::filesystem::exists(path));
  p.setInt("Keys", 1);
  EXPECT_TRUE(p.dirty());
  p.flush();
  ASSERT_TRUE(std::filesystem::exists(path));

  // With the file removed behind its back, a clean store must not write again...
  std::filesystem::remove(path);
  p.flush();
  p.setInt("Keys", 1);  // same value: still clean
  p.flush();
  EXPECT_FALSE(std::filesystem::exists(path));
  // ...until a value changes.
  p.setInt("Keys", 2);
  p.flush();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(tmp.namesStartingWith("prefs.json.tmp").empty());
}

TEST_F(PrefsTest, InMemoryStoreNeverTouchesDisk) {
  Prefs p;
  p.openInMemory();
  p.setInt("LevelNo", 3);
  p.flush();
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.getInt("LevelNo", 1), 3);
  EXPECT_TRUE(p.path().empty());
}

TEST_F(PrefsTest, ReopenSavesPendingChangesOfThePreviousFile) {
  std::string a = tmp.file("a.json"), b = tmp.file("b.json");
  Prefs p;
  p.open(a);
  p.setInt("Coins", 10);
  p.open(b);
  EXPECT_FALSE(p.hasKey("Coins"));
  Prefs q;
  q.open(a);
  EXPECT_EQ(q.getInt("Coins", 0), 10);
}

TEST_F(PrefsTest, DefaultPathFollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  ::setenv("XDG_DATA_HOME", "/data/x", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(Prefs::defaultPath(), "/data/x/rooftop/prefs.json");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(Prefs::defaultPath(), "/home/u/.local/share/rooftop/prefs.json");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Prefs::defaultPath(), "/home/u/.local/share/rooftop/prefs.json");

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
}

TEST_F(PrefsTest, SaveFailureIsLoggedOnceAndRetried) {
  // The store's directory cannot be created: a regular file sits where it should be.
  prefs_test::writeText(tmp.file("blocker"), "x");
  std::string path = tmp.file("blocker/rooftop/prefs.json");
  Prefs p;
  p.open(path);
  p.setInt("Coins", 1);
  for (int frame = 0; frame < 5; ++frame) p.flush();
  EXPECT_TRUE(p.dirty());
  ASSERT_EQ(Log::tail().size(), 1u);
  EXPECT_EQ(Log::tail()[0].rfind("prefs: cannot save " + path + " (", 0), 0u) << Log::tail()[0];

  std::filesystem::remove(tmp.file("blocker"));
  p.flush();
  EXPECT_FALSE(p.dirty());
  EXPECT_TRUE(Log::contains("prefs: saved " + path + " again"));
  Prefs q;
  q.open(path);
  EXPECT_EQ(q.getInt("Coins", 0), 1);
}

// What stands where the save should be and is no file to read: a folder, a FIFO (opening it
// would wait for a writer forever), a link to /dev/zero (it never ends), a file past the data
// file limit. Each is refused at once with its reason, never written over, and the session plays
// on in memory. Each case runs in a child process with an alarm, so a blocked read fails the
// case instead of hanging the suite.
TEST_F(PrefsTest, SaveThatIsNoFileToReadIsRefusedAtOnceAndNeverReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a file"},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a file of 65 MiB", [](const std::string& p) { std::ofstream(p) << "{"; fs::resize_file(p, 65 << 20); },
       "larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("prefs.json");
    c.make(path);
    const auto kind = fs::symlink_status(path).type();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(5);
      Log::clear();
      Prefs p;
      p.open(path);
      p.setInt("Coins", 3);
      p.flush();
      const bool told = Log::tail().size() == 1 && Log::tail()[0].find(c.reason) != std::string::npos &&
                        Log::tail()[0].find("changes this session stay in memory only") != std::string::npos;
      ::_exit(p.saveState() != engine::SaveState::Off ? 10 : p.getInt("Coins", 0) != 3 ? 11 : !told ? 12 : 0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st)) << "the store blocked or crashed (signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0) << ")";
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << "10: not off, 11: lost the value in memory, 12: no clear line";
    EXPECT_EQ(fs::symlink_status(path).type(), kind) << "the thing at the save's path was replaced";
    EXPECT_TRUE(dir.namesStartingWith("prefs.json.tmp").empty());
  }
}
}  // namespace
