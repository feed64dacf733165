// A whole race in the simulator on the small race scene: stage 3 from scene load, the play
// control (bound to OffScripts(true)), the finish behind the two chased runners, the lose
// panel, and its restart control reloading scene 0 onto the same course.
#include <gtest/gtest.h>

#include <set>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

std::string rooftopBinary() {
  if (const char* b = std::getenv("ROOFTOP_BIN")) return b;
  return std::string(ROOFTOP_BIN_DIR) + "/app/rooftop";
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

const json* object(const json& dump, const std::string& path) {
  for (const json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
bool active(const json& dump, const std::string& path) {
  const json* o = object(dump, path);
  return o && (*o)["activeSelf"].get<bool>();
}
const json* component(const json& dump, const std::string& path, const std::string& type) {
  const json* o = object(dump, path);
  if (!o || !o->contains("components")) return nullptr;
  for (const json& c : (*o)["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}
json field(const json& dump, const std::string& path, const std::string& type, const std::string& name) {
  const json* c = component(dump, path, type);
  return c ? (*c)["fields"][name] : json();
}
std::string text(const json& dump, const std::string& path) {
  const json t = field(dump, path, "Text", "text");
  return t.is_string() ? t.get<std::string>() : "(none)";
}
/// Paths of the course pieces and their markers under the pattern anchor.
std::vector<std::string> coursePaths(const json& dump) {
  std::vector<std::string> out;
  for (const json& o : dump["objects"]) {
    const std::string p = o["path"];
    if (p.rfind("PatternPosition/", 0) == 0) out.push_back(p);
  }
  return out;
}

TEST(RaceSim, AWholeRaceRunsToTheStageEndAndRestartRepeatsTheLostCourse) {
  const std::string bin = rooftopBinary();
  ASSERT_TRUE(fs::exists(bin)) << "the simulator is not built: " << bin;
  const fs::path dir = fs::temp_directory_path() / ("rooftop-race-sim-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  writeFile(dir / "prefs.json", R"({"version": 1, "ints": {"LevelNo": 3}, "floats": {}})");
  // The chased runners are never frozen: they start 0.1 s after load and finish first.
  writeFile(dir / "script.json", R"({"actions": [
    {"at": 0.5, "dump": "frozen"},
    {"at": 0.5, "press": "Canvas/GamePanel/PlayButton"},
    {"at": 0, "afterEvent": "stageEnded", "dump": "stage end"},
    {"at": 0, "afterEvent": "stageEnded", "press": "Canvas/EndPanel/LosePanel/RestartButton"},
    {"at": 0, "afterEvent": {"name": "panelShown", "panel": "LosePanel"}, "dump": "lose panel"},
    {"at": 0, "afterEvent": {"name": "stageEnded", "won": true}, "dump": "never: the race is lost"},
    {"at": 14, "dump": "next race"},
    {"at": 14, "stop": true}
  ]})");
  const std::string cmd = "\"" + bin + "\" sim --quiet --seconds 30 --seed 3 --prefs \"" + (dir / "prefs.json").string() +
                          "\" --script \"" + (dir / "script.json").string() + "\" --scene-file \"" + ROOFTOP_TEST_DIR +
                          "/race/race_scene.json\" --dump \"" + (dir / "dump.json").string() + "\" > \"" +
                          (dir / "out.txt").string() + "\" 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  json out;
  {
    std::ifstream in(dir / "dump.json");
    ASSERT_TRUE(in.good());
    out = json::parse(in);
  }
  std::map<std::string, json> dumps;
  for (const json& d : out["dumps"]) dumps[d["label"]] = d;
  ASSERT_EQ(dumps.size(), 4u) << "the race did not reach its stage end";
  EXPECT_EQ(dumps["lose panel"]["frame"], dumps["stage end"]["frame"]);
  const json& frozen = dumps["frozen"];
  const json& end = dumps["stage end"];
  const json& next = dumps["next race"];

  // Set up and frozen: stage 3's drawn course, every runner present at setup switched off.
  EXPECT_EQ(text(frozen, "Canvas/GamePanel/Stage"), "03");
  EXPECT_FALSE((*component(frozen, "Player", "Player"))["enabled"].get<bool>());
  EXPECT_FALSE((*component(frozen, "Enemies/Enemy1", "Enemy"))["enabled"].get<bool>());
  const std::vector<std::string> course = coursePaths(frozen);
  EXPECT_FALSE(course.empty());

  // The stage end: a loss behind the chased runners, with the clock stopped.
  EXPECT_EQ(end["timeScale"], 0);
  EXPECT_TRUE((*component(end, "Player", "Player"))["enabled"].get<bool>());
  const int place = field(end, "GameManager", "GameManager", "Playerindex").get<int>();
  EXPECT_GE(place, 3);
  EXPECT_EQ(text(end, "Canvas/EndPanel/FinalPosition"), std::to_string(place));
  EXPECT_EQ(text(end, "Canvas/EndPanel/FinalTh"), "号");
  EXPECT_EQ(text(end, "Canvas/EndPanel/StageLine"), "比赛 3/100");
  EXPECT_TRUE(active(end, "Canvas/EndPanel"));
  EXPECT_TRUE(active(end, "Canvas/EndPanel/LosePanel"));
  EXPECT_FALSE(active(end, "Canvas/EndPanel/WinPanel"));
  EXPECT_FALSE(active(end, "Canvas/GamePanel"));
  EXPECT_EQ(end["prefs"]["LevelNo"], 3);
  const json finish = (*object(end, "FinishLine"))["position"];
  const json player = (*object(end, "Player"))["position"];
  EXPECT_NEAR(player[2].get<float>(), finish[2].get<float>(), 1.5f);

  // The events up to the stage end: the start, the runners ahead of the player and then the
  // player at the finish, the end and lose panels, and the settled stage end.
  // The player's sound cues (jumps, the finish chime...) are events too; they are not counted here.
  json ev = json::array();
  std::set<std::string> sounds;
  for (const json& e : end["events"])
    if (e["name"] != "soundPlayed") ev.push_back(e);
    else sounds.insert(e["fields"]["sound"].get<std::string>());
  // The simulator plays nothing but lists what the player would have heard.
  EXPECT_TRUE(sounds.count("finish")) << json(sounds).dump();
  ASSERT_EQ(ev.size(), size_t(place) + 4);
  EXPECT_EQ(ev[0]["name"], "raceStarted");
  EXPECT_EQ(ev[0]["fields"], json({{"stage", 3}}));
  for (int k = 1; k < place; ++k) {
    EXPECT_EQ(ev[k]["name"], "finishCrossed");
    EXPECT_EQ(ev[k]["fields"]["player"], 0);
  }
  EXPECT_EQ(ev[place]["name"], "finishCrossed");
  EXPECT_EQ(ev[place]["fields"], json({{"runner", "Player"}, {"player", 1}}));
  EXPECT_EQ(ev[place + 1]["fields"], json({{"panel", "EndPanel"}}));
  EXPECT_EQ(ev[place + 2]["fields"], json({{"panel", "LosePanel"}}));
  EXPECT_EQ(ev[place + 3]["name"], "stageEnded");
  EXPECT_EQ(ev[place + 3]["fields"], json({{"won", 0}, {"place", place}, {"stage", 3}}));
  EXPECT_EQ(ev[place + 3]["frame"], end["frame"]);

  // The restart control reloaded scene 0: a fresh, frozen race on the very same course, built
  // by the repeat (its `pattern` fields are only set then), the clock running again.
  EXPECT_EQ(next["timeScale"], 1);
  EXPECT_FALSE(active(next, "Canvas/EndPanel"));
  EXPECT_TRUE(active(next, "Canvas/GamePanel"));
  EXPECT_FALSE((*component(next, "Player", "Player"))["enabled"].get<bool>());
  EXPECT_EQ(coursePaths(next), course);
  EXPECT_EQ(field(next, "GameManager", "GameManager", "pattern1"), json(course.front()));
  EXPECT_TRUE(field(next, "GameManager", "GameManager", "pattern").is_string());
  EXPECT_EQ(next["prefs"]["LevelNo"], 3);
  fs::remove_all(dir);
}
}  // namespace
