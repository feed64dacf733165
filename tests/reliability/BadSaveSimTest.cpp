// `rooftop sim` on saves it cannot write: another running game holds the save, the folder cannot
// be made, the save file or its folder is read-only, there is no home folder. Each time the game
// plays on, the player sees the banner (its Chinese text in the final dump), the result's "save"
// entry, its "saveFailed" event and stderr say so, and the save on disk is left as it was. The rate link is recorded in the result
// and never handed to a real link opener.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/prefs/Prefs.h"

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

std::string bin() {
  const char* b = std::getenv("ROOFTOP_BIN");
  return b ? b : ROOFTOP_BIN_PATH;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const char* kSave = "{\"version\": 1, \"ints\": {\"LevelNo\": 20, \"Coins\": 50}, \"floats\": {}}\n";
const char* kLink = "https://example.com/rate";

struct SimRun {
  int exit = -1;
  std::string err;
  json result;
};

// Runs the sim in `cwd` with PATH starting at `fakeBin` (whose xdg-open leaves a marker), an
// environment without HOME and XDG_DATA_HOME when `noHome`, as `uid` when not 0.
SimRun runSim(const fs::path& dir, const std::vector<std::string>& extra, bool noHome, uid_t uid) {
  const std::string script = (dir / "script.json").string(), dump = (dir / "result.json").string(),
                    err = (dir / "stderr.txt").string();
  writeText(script, json{{"actions",
                          {{{"at", 0.2}, {"call", "ShopManager"}, {"component", "ShopManager"}, {"method", "RateUs"},
                            {"args", {kLink}}},
                           {{"at", 1.0}, {"stop", true}}}}}
                        .dump());
  std::vector<std::string> args = {bin(), "sim", "--seconds", "2", "--quiet", "--script", script, "--dump", dump};
  args.insert(args.end(), extra.begin(), extra.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(90);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(fd, 2);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    if (noHome) {
      ::unsetenv("HOME");
      ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("PATH", ((dir / "fakebin").string() + ":" + std::getenv("PATH")).c_str(), 1);
    if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(91);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(92);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  SimRun r;
  r.exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = readText(err);
  const std::string text = readText(dump);
  r.result = json::parse(text, nullptr, false);
  return r;
}

const json* object(const json& state, const std::string& path) {
  for (const json& o : state["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

std::string bannerText(const json& state) {
  const json* banner = object(state, "SaveNotice/Banner");
  const json* msg = object(state, "SaveNotice/Banner/Message");
  if (!banner || !msg || !(*banner)["active"].get<bool>()) return "";
  for (const json& c : (*msg)["components"])
    if (c["type"] == "Text") return c["fields"]["text"].get<std::string>();
  return "";
}

struct Case {
  const char* name;
  // Prepares the folder; returns the --prefs path ("" for the user's default).
  std::function<std::string(const fs::path&)> setUp;
  const char* state;   // the result's final "save" state
  const char* banner;  // part of the banner's text ("" for none)
  bool holdLock = false;
  bool noHome = false;
  bool otherUser = false;  // run as a user that owns nothing here (root ignores permissions)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UnsavableSim : public ::testing::TestWithParam<Case> {};

TEST_P(UnsavableSim, PlayerAndResultAreToldAndTheSaveIsLeftAlone) {
  const Case& c = GetParam();
  ASSERT_TRUE(fs::exists(bin())) << bin();
  const fs::path dir = fs::temp_directory_path() / ("rooftop-unsavable-" + std::to_string(::getpid()) + "-" + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir / "fakebin");
  fs::permissions(dir, fs::perms::all);
  writeText((dir / "fakebin" / "xdg-open").string(), "#!/bin/sh\ntouch \"$(dirname \"$0\")/../opener-started\"\n");
  fs::permissions(dir / "fakebin" / "xdg-open", fs::perms::all);

  const bool root = ::getuid() == 0;
  const uid_t uid = c.noHome || (c.otherUser && root) ? 54321 : 0;  // a user without a passwd entry
  if (c.noHome && !root) GTEST_SKIP() << "needs root to run as a user without a passwd entry";
  const std::string prefs = c.setUp(dir);
  const std::string before = prefs.empty() ? "" : readText(prefs);
  engine::Prefs first;  // the game already running on this save
  if (c.holdLock) first.open(prefs);

  const SimRun r = runSim(dir, prefs.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--prefs", prefs},
                       c.noHome, uid);
  ASSERT_EQ(r.exit, 0) << r.err;
  ASSERT_FALSE(r.result.is_discarded()) << r.err;
  const json& fin = r.result["final"];
  EXPECT_EQ(fin["save"]["state"], c.state) << fin["save"].dump();
  EXPECT_EQ(fin["links"], json::array({kLink}));
  EXPECT_FALSE(fs::exists(dir / "opener-started")) << "the simulator started a link opener";
  EXPECT_EQ(fin["prefs"]["rate"], 1);  // the game itself goes on as if saved
  const std::string shown = bannerText(fin);
  if (std::string(c.banner).empty()) {
    EXPECT_EQ(shown, "");
    EXPECT_EQ(r.err.find("progress was not saved"), std::string::npos) << r.err;
    EXPECT_NE(readText(prefs).find("\"rate\": 1"), std::string::npos);
  } else {
    EXPECT_NE(shown.find(c.banner), std::string::npos) << "banner: '" << shown << "'";
    EXPECT_NE(r.err.find(std::string("rooftop sim: progress was not saved (") + c.state + ")"), std::string::npos) << r.err;
    if (!prefs.empty()) {
      EXPECT_EQ(readText(prefs), before) << "the save was changed";
    }
  }
  EXPECT_FALSE(fs::exists(dir / "rooftop")) << "progress went to the current folder";
  // The event beside the banner: once for the streak of failed saves, naming file and reason.
  std::vector<json> failed;
  for (const json& e : fin["events"])
    if (e["name"] == "saveFailed") failed.push_back(e["fields"]);
  if (std::string(c.banner).empty()) {
    EXPECT_TRUE(failed.empty()) << json(failed).dump();
  } else {
    ASSERT_EQ(failed.size(), 1u) << json(failed).dump();
    EXPECT_EQ(failed[0]["file"], prefs);
    EXPECT_EQ(failed[0]["reason"], fin["save"]["problem"]);
  }
  first.openInMemory();
  std::error_code ec;
  fs::permissions(dir / "save", fs::perms::owner_all, fs::perm_options::add, ec);  // to remove it
  fs::remove_all(dir);
}

std::string plainSave(const fs::path& d) {
  writeText((d / "prefs.json").string(), kSave);
  return (d / "prefs.json").string();
}

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"Writable", plainSave, "saved", ""},
      {"SecondInstance", plainSave, "in use elsewhere", "另一个游戏正在使用这个存档", true},
      {"FolderCannotBeMade",
       [](const fs::path& d) {
         writeText((d / "blocker").string(), "x");
         return (d / "blocker" / "prefs.json").string();
       },
       "retrying", "进度保存失败"},
      {"ReadOnlySave",
       [](const fs::path& d) {
         const std::string p = plainSave(d);
         fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return p;
       },
       "retrying", "进度保存失败"},
      {"ReadOnlyFolder",
       [](const fs::path& d) {
         fs::create_directories(d / "save");
         writeText((d / "save" / "prefs.json").string(), kSave);
         fs::permissions(d / "save", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return (d / "save" / "prefs.json").string();
       },
       "retrying", "进度保存失败", false, false, true},
      {"NoHomeNoPasswdEntry", [](const fs::path&) { return std::string(); }, "off", "无法保存进度", false, true},
  };
  return c;
}

INSTANTIATE_TEST_SUITE_P(Saves, UnsavableSim, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
}  // namespace
