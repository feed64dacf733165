// Hostile and broken input: scene files of every wrong shape, buttons that press each other,
// files that are not files, a reload that fails, and command-line values that only look like
// numbers. Each must end in a clear message (a refused load, an exit code 2 naming the option),
// never an abort, a hang or a stack overflow.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "GameTypes.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace {
namespace fs = std::filesystem;

// The folder name varies only by process id, so two of these alive at once in one process would
// share a folder, and the first destroyed would delete the other's files. A test that needs files
// declares one at its top, so it outlives whatever reads them.
struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("rooftop-hostile-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
  // Overwrites a file of the same name. The stream is a temporary, so the text is flushed and
  // closed before the path is returned.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

/// `{"objects": [...]}` nested `levels` deep through "children".
std::string deepScene(int levels) {
  // The text is built flat, with no recursion here. For levels = 2 it opens two objects, each
  // inside the other's "children", closes both with "]}" twice, and the last "]}" ends the
  // "objects" list and the root.
  std::string s = "{\"objects\": [";
  for (int i = 0; i < levels; ++i) s += "{\"name\": \"n\", \"children\": [";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

/// Templates T0..T(levels-1), each holding two copies of the next: 2^levels objects if unchecked.
std::string doublingTemplates(int levels) {
  // For levels = 3 the scene makes one T0, two T1 and four T2, 7 objects in all. For 20 levels
  // that is 2^20 - 1 = 1,048,575 objects from a file of only 20 short templates, so the object
  // limit has to act while templates are expanded; the file's size gives no hint.
  std::string s = "{\"templates\": {";
  for (int i = 0; i < levels; ++i) {
    if (i) s += ", ";
    s += "\"T" + std::to_string(i) + "\": {\"name\": \"T\"";
    // The last template gets no children. Without this test it would name a template that is not
    // defined, and the scene could be refused for that instead of for its size.
    if (i + 1 < levels)
      s += ", \"children\": [{\"instance\": \"T" + std::to_string(i + 1) + "\"}, {\"instance\": \"T" +
           std::to_string(i + 1) + "\"}]";
    s += "}";
  }
  return s + "}, \"objects\": [{\"instance\": \"T0\"}]}";
}

/// Loads `file` as scene 0 of a fresh game; "" when it loaded, else the logged reason.
std::string loadProblem(const std::string& file) {
  game::GameOptions o;
  o.memoryPrefs = true;
  o.seed = 1;
  o.sceneFile = file;
  // Cleared before the app is built, so a "scene error: " line found below comes from this load
  // and not from an earlier case.
  engine::Log::clear();
  game::GameApp app(o);
  if (app.loadScene(0)) return "";
  for (const std::string& line : engine::Log::tail())
    if (line.rfind("scene error: ", 0) == 0) return line;
  // Fails the caller's check too, because none of the expected messages occurs in this text.
  return "(refused without a scene error line)";
}

struct BadScene {
  const char* what;
  std::string json;
  const char* message;  // a part of the refusal
};

TEST(HostileInput, BrokenScenesAreRefusedAtLoadWithAClearReason) {
  const TempDir t;
  // Well-formed JSON with a known component type: the refusal has to come from checking what the
  // scene contains, not from parsing it.
  const std::string raceless = R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]})";
  // The 1e39 rows hold a number that fits a double but lies beyond the largest float, about
  // 3.4e38, so it would become infinity if it were narrowed unchecked. The two fixedDeltaTime rows
  // try both ends, one far too large and one far too small.
  const std::vector<BadScene> cases = {
      {"a number as a name", R"({"objects": [{"name": 5}]})", "name must be a string"},
      {"a list as a name", R"({"objects": [{"name": []}]})", "name must be a string"},
      {"an object as a name", R"({"objects": [{"name": {"a": 1}}]})", "name must be a string"},
      {"null as a name", R"({"objects": [{"name": null}]})", "name must be a string"},
      {"a number as a child's name", R"({"objects": [{"name": "a", "children": [{"name": 1.5}]}]})",
       "name must be a string"},
      {"a number as a tag", R"({"objects": [{"name": "a", "tag": 7}]})", "tag must be a string"},
      {"a text as a layer", R"({"objects": [{"name": "a", "layer": "8"}]})", "layer must be an integer"},
      {"a real as a layer", R"({"objects": [{"name": "a", "layer": 8.5}]})", "layer must be an integer"},
      {"a text as active", R"({"objects": [{"name": "a", "active": "yes"}]})", "active must be true or false"},
      {"an object as children", R"({"objects": [{"name": "a", "children": {}}]})", "children must be a list"},
      {"a number as an instance", R"({"objects": [{"instance": 3}]})", "instance must be a template name"},
      {"a number as a component type", R"({"objects": [{"name": "a", "components": [{"type": 1}]}]})",
       "needs a \"type\""},
      {"a binding to no control", R"({"objects": [{"name": "b", "components": [{"type": "Button",
        "onClick": [{"target": 5, "component": "Button", "method": "Click"}]}]}]})", "expected an object path"},
      {"10,000 levels of nesting", deepScene(10000), "nested more than 256 levels deep"},
      {"20 levels of templates of two copies", doublingTemplates(20), "more than 200000 objects"},
      {"a broken template in the scene file",
       R"({"templates": {"Piece": {"components": [{"type": "NoSuchType"}]}}, "objects": [{"name": "a"}]})",
       "unknown component 'NoSuchType'"},
      {"a position of 1e39", R"({"objects": [{"name": "a", "position": [0, 1e39, 0]}]})", "out of range"},
      {"a scale of -1e39", R"({"objects": [{"name": "a", "scale": -1e39}]})", "out of range"},
      {"a Speed of 1e39", R"({"objects": [{"name": "a", "components": [{"type": "Player", "Speed": 1e39}]}]})",
       "out of range"},
      {"fixedDeltaTime 1e39", R"({"settings": {"fixedDeltaTime": 1e39}, "objects": []})", "fixedDeltaTime must be"},
      {"fixedDeltaTime 1e-9", R"({"settings": {"fixedDeltaTime": 1e-9}, "objects": []})", "fixedDeltaTime must be"},
      {"a GameManager with no panels", raceless, "has no EndPanel, WinPanel, LosePanel, FinishLine"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string why = loadProblem(t.write("case" + std::to_string(i) + ".json", cases[i].json));
    // A scene that loads gives an empty reason, in which no message can be found, so a wrongly
    // accepted scene fails here as well.
    EXPECT_NE(why.find(cases[i].message), std::string::npos) << why;
  }
}

TEST(HostileInput, FilesThatAreNotRegularFilesAreRefused) {
  const TempDir t;
  const std::string fifo = (t.dir / "fifo").string();
  // Opening a FIFO to read blocks until a writer comes, and none does here. A reader that opened
  // it the ordinary way before looking at its type would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string ok = t.write("ok.json", R"({"objects": [{"name": "a"}]})");
  // 2000 bytes against the limit of 1000 passed to readDataFile below.
  const std::string big = t.write("big.json", std::string(2000, ' '));
  struct Case {
    std::string path;
    engine::FileReadStatus status;
    const char* reason;
  };
  // /dev/zero never reaches an end of file, so reading until the end would not finish; the size
  // limit alone is not what these rows expect, but a refusal by file type.
  const std::vector<Case> cases = {{ok, engine::FileReadStatus::Ok, ""},
                                   {fifo, engine::FileReadStatus::NotRegular, "not a regular file"},
                                   {"/dev/zero", engine::FileReadStatus::NotRegular, "not a regular file"},
                                   {t.dir.string(), engine::FileReadStatus::NotRegular, "a folder"},
                                   {(t.dir / "none").string(), engine::FileReadStatus::Missing, "no such file"},
                                   {big, engine::FileReadStatus::TooLarge, "larger than 1000 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text, error;
    EXPECT_EQ(engine::readDataFile(c.path, text, error, 1000), c.status);
    // The Ok row has an empty reason, which is found in any string, so for that row only the
    // status above decides.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The loader uses it: a FIFO or /dev/zero as the scene file is a refused load, not a hang.
  EXPECT_NE(loadProblem(fifo).find("not a regular file"), std::string::npos);
  EXPECT_NE(loadProblem("/dev/zero").find("not a regular file"), std::string::npos);
}

// Three buttons make two loops: Self presses itself, and A and B press each other. Starting from
// A, the press goes to B and back to A, whose click is still running; that is where it must stop.
// Starting from B meets the same loop from the other side.
TEST(HostileInput, ButtonsThatPressThemselvesStopAtTheCycle) {
  game::registerAllTypes();
  engine::World w;
  engine::SceneLoader(w).loadSceneJson(R"({"objects": [
    {"name": "Self", "components": [{"type": "Button", "onClick": [{"target": "Self", "component": "Button", "method": "Click"}]}]},
    {"name": "A", "components": [{"type": "Button", "onClick": [{"target": "B", "component": "Button", "method": "Click"}]}]},
    {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "A", "component": "Button", "method": "Click"}]}]}
  ]})",
                                       "cycle.json");
  w.frame(0.02f);
  for (const char* name : {"Self", "A", "B"}) {
    SCOPED_TRACE(name);
    // Cleared for each button so that the count of one below covers this press alone.
    engine::Log::clear();
    EXPECT_TRUE(w.find(name)->get<engine::Button>()->click());  // the outer press runs
    // Exactly one line: the loop is reported once, not at each button on the way back out. It is
    // an ASSERT because the next line reads element 0.
    ASSERT_EQ(engine::Log::tail().size(), 1u);
    EXPECT_NE(engine::Log::tail()[0].find("(a cycle)"), std::string::npos) << engine::Log::tail()[0];
  }
}

TEST(HostileInput, AFailedReloadKeepsTheOldSceneRunning) {
  const TempDir t;
  game::registerAllTypes();
  engine::World w;
  // The list order gives the scene numbers: 0 is good, 1 is bad. The bad scene's first object is
  // valid and only its second is broken, so a loader that built objects while still checking would
  // leave "New" behind.
  w.setBuildScenes({t.write("good.json", R"({"objects": [{"name": "Old", "components": [{"type": "Button"}]}]})"),
                    t.write("bad.json", R"({"objects": [{"name": "New"}, {"name": 5}]})")});
  w.loadSceneNow(0);
  w.frame(0.02f);
  engine::Log::clear();
  // The outcome is looked at only after the next frame, which gives the requested change its
  // chance to happen.
  w.loadScene(1);
  w.frame(0.02f);
  ASSERT_NE(w.find("Old"), nullptr) << "the old scene was unloaded before the new one was checked";
  EXPECT_TRUE(w.find("Old")->get<engine::Button>()->isLive());
  EXPECT_EQ(w.find("New"), nullptr);
  // The scene number must stay with the scene that is still running, not move to the one that was
  // refused.
  EXPECT_EQ(w.currentScene(), 0);
  ASSERT_EQ(engine::Log::tail().size(), 1u);
  EXPECT_NE(engine::Log::tail()[0].find("the current scene keeps running"), std::string::npos);
  // A good reload still replaces it.
  w.loadScene(0);
  w.frame(0.02f);
  // good.json holds one object and gives it no tag. Two here would mean the old copy stayed beside
  // the new one.
  EXPECT_EQ(w.findAllWithTag("Untagged").size(), 1u);
}

// --- command line ---------------------------------------------------------------------------

struct RunResult {
  int code = -1;
  std::string err;
};

// The command goes through the shell, with each argument in single quotes, so an argument must not
// contain a single quote itself. There is no time limit: a program that blocks holds up the test.
RunResult rooftop(const std::vector<std::string>& args, const TempDir& t) {
  std::string cmd = "\"" + std::string(ROOFTOP_BIN_PATH) + "\"";
  for (const std::string& a : args) cmd += " '" + a + "'";
  const std::string errFile = (t.dir / "stderr.txt").string();
  // Input is empty and normal output is dropped; only stderr is kept. Each run truncates the file,
  // so the text read back belongs to this run.
  cmd += " </dev/null >/dev/null 2>'" + errFile + "'";
  RunResult r;
  const int status = std::system(cmd.c_str());
  // system() returns a wait status, not the exit code. A program killed by a signal shows up as -1
  // or as the shell's 128 plus the signal number, such as 139 for signal 11, and so never as the
  // expected 2.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

struct BadOption {
  std::vector<std::string> args;
  const char* message;
};

TEST(HostileInput, OptionsAreReadWholeAndRangeCheckedNamingTheOption) {
  const TempDir t;
  // 1e300 is valid JSON and a finite double, so only the range check on 'at' can refuse it.
  const std::string farAt = t.write("far.json", R"({"actions": [{"at": 1e300, "stop": true}]})");
  const std::string noStop = t.write("nostop.json", R"({"actions": [{"at": 1, "stop": false}]})");
  const std::string fifo = (t.dir / "script-fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Values such as 1abc, 0x10 and inf are ones that strtod would accept in whole or in part.
  // 2147483648 is one more than a 32-bit int can hold, and the long seed is beyond 64 bits. In the
  // messages, text that is no number is quoted, as in 'abc', while a number out of range stands
  // bare, as in 0.
  const std::vector<BadOption> cases = {
      {{"sim", "--seconds", "1abc"}, "--seconds must be a number from 0 to 1e+06, not '1abc'"},
      {{"sim", "--seconds", "0x10"}, "--seconds must be a number"},
      {{"sim", "--seconds", "inf"}, "--seconds must be a number"},
      {{"sim", "--fps", "60abc"}, "--fps must be a whole number from 1 to 1000, not '60abc'"},
      {{"sim", "--fps", "60.5"}, "--fps must be a whole number"},
      {{"sim", "--fps", "0"}, "--fps must be a whole number from 1 to 1000, not 0"},
      {{"sim", "--seed", "-1"}, "--seed must be a whole number from 0"},
      {{"sim", "--seed", "99999999999999999999"}, "--seed must be a whole number from 0"},
      {{"sim", "--dump", "/nonexistent-dir/d.json"}, "--dump '/nonexistent-dir/d.json': the folder"},
      {{"sim", "--script", farAt}, "'at' must be seconds from 0 to 1e7, not 1e+300"},
      {{"sim", "--script", noStop}, "'stop' must be true"},
      {{"sim", "--script", fifo}, "not a regular file"},
      {{"sim", "--script", "/dev/zero"}, "not a regular file"},
      {{"play", "--width", "abc"}, "--width must be a whole number from 160 to 16384, not 'abc'"},
      {{"play", "--width", "2147483648"}, "--width must be a whole number from 160 to 16384, not 2147483648"},
      {{"play", "--width", "99999999"}, "--width must be a whole number from 160 to 16384"},
      {{"play", "--height", "100"}, "--height must be a whole number from 120 to 16384"},
      {{"play", "--frames", "abc"}, "--frames must be a whole number"},
      {{"play", "--fixed-fps", "inf"}, "--fixed-fps must be a number from 1 to 1000, not 'inf'"},
      {{"play", "--fixed-fps", "abc"}, "--fixed-fps must be a number"},
      {{"play", "--fixed-fps", "-5"}, "--fixed-fps must be a number"},
      {{"play", "--seed", "-1"}, "--seed must be a whole number"},
      {{"play", "--state-file", "/nonexistent/dir/s.json"}, "--state-file '/nonexistent/dir/s.json': the folder"},
      {{"play", "--state-file", t.dir.string()}, "is a folder, not a file"},
      {{"play", "--screenshot", "/nonexistent/dir/s.png"}, "--screenshot '/nonexistent/dir/s.png': the folder"},
  };
  for (const BadOption& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const RunResult r = rooftop(c.args, t);
    // Exit code 2 also tells a refusal from a program that could not be found, for which the shell
    // returns 127.
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
}  // namespace
