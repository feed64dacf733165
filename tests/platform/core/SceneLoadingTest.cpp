// Templates, scene files, the loader's error messages and scene reloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CoreTestTypes.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

using coretest::Recorder;
using engine::SceneError;
using engine::World;

namespace {
namespace fs = std::filesystem;

// Gives each test a folder of its own for the files it writes and removes it afterwards. The
// process id and the test name in the path keep runs side by side from sharing files.
struct Files : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    coretest::registerTestTypes();
    dir = fs::temp_directory_path() / ("rooftop_core_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before its path is handed out.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

// The scale of 2 doubles the children's offsets, and Roof refers to END by a path that starts at
// the template's own root.
const char* kTemplates = R"({"templates": {
  "Piece": {"position": [0, 0, 10], "scale": 2, "children": [
      {"name": "END", "position": [0, 0, 5]},
      {"name": "Roof", "components": [{"type": "Recorder", "id": "roof", "other": "Piece/END"}]}]}
}})";

// The copy keeps its (0, 0, 10) relative to the anchor at x = 100, so it stands at (100, 0, 10).
// END lies 5 further in the copy's space, which is 10 + 2 * 5 = 20 on Z.
TEST_F(Files, TemplateCopiesTakeTheirPlacementAsLocal) {
  write("t.json", kTemplates);
  const auto scene = write("s.json", R"({"include": ["t.json"], "objects": [
      {"name": "Anchor", "position": [100, 0, 0]}]})");
  World w;
  w.setBuildScenes({scene});
  w.loadSceneNow(0);
  auto* anchor = w.find("Anchor");
  ASSERT_TRUE(anchor);
  auto& copy = w.instantiate(*w.templates().find("Piece"), anchor);
  EXPECT_EQ(copy.parent(), anchor);
  EXPECT_NEAR(copy.position().x, 100, 1e-5);
  EXPECT_NEAR(copy.position().z, 10, 1e-5);
  EXPECT_NEAR(copy.findChild("END")->position().z, 20, 1e-5);  // scaled by 2
  // References inside a template resolve within the copy.
  auto* roof = copy.findChild("Roof")->get<Recorder>();
  ASSERT_TRUE(roof);
  EXPECT_EQ(roof->other.get(), copy.findChild("END"));
  // A second copy below the first has the same names inside, so its Roof must find its own END and
  // not the one of the copy around it.
  auto& second = w.instantiate(*w.templates().find("Piece"), &copy);
  EXPECT_EQ(second.findChild("Roof")->get<Recorder>()->other.get(), second.findChild("END"));
}

TEST_F(Files, BrokenScenesFailWithOneClearMessage) {
  write("t.json", kTemplates);
  // Each list has one mistake. The message must hold the expected part and the scene file's name;
  // its full wording is left open.
  struct Case {
    const char* name;
    const char* objects;  // the scene's objects list
    const char* expect;   // part of the message
  };
  const std::vector<Case> cases = {
      {"bad JSON", "[{\"name\": \"A\",]", "bad JSON"},
      {"unknown component", R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}])",
       "object 'A/B': unknown component 'Nope'"},
      {"unknown field", R"([{"name": "A", "components": [{"type": "Recorder", "sped": 1}]}])",
       "object 'A': component 'Recorder': field 'sped': unknown field"},
      {"wrong type", R"([{"name": "A", "components": [{"type": "Recorder", "counter": "x"}]}])",
       "field 'counter': expected an integer"},
      {"dangling reference", R"([{"name": "A", "components": [{"type": "Recorder", "other": "A/Gone"}]}])",
       "field 'other': dangling reference 'A/Gone'"},
      {"unknown template", R"([{"name": "A", "instance": "Missing"}])", "unknown template 'Missing'"},
      {"list element", R"([{"name": "A", "components": [{"type": "Recorder", "tags": ["a", 3]}]}])",
       "field 'tags': element 1: expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = write("bad.json", std::string(R"({"include": ["t.json"], "objects": )") + c.objects + "}");
    World w;
    w.setBuildScenes({scene});
    // An object from before the load. Counting exactly one afterwards shows that the failed load
    // neither left pieces behind nor cleared the world.
    w.createObject("Before");
    try {
      w.loadSceneNow(0);
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
    }
    // Nothing half-built: the world holds what it had.
    EXPECT_EQ(w.objectCount(), 1u);
    EXPECT_TRUE(w.findAll<Recorder>().empty());
  }
}

// Marks its object to be kept as soon as it is created, and counts creations in a static that
// belongs to no world.
struct Keeper : engine::Component {
  static int created;
  void onCreate() override {
    ++created;
    engine::world().keepAcrossLoads(object());
  }
  static void reflect(engine::TypeBuilder<Keeper>&) {}
};
int Keeper::created = 0;

TEST_F(Files, ReloadKeepsKeptObjectsAndStaticState) {
  engine::registerType<Keeper>("Keeper");
  const auto scene = write("s.json", R"({"objects": [
      {"name": "Keep", "components": [{"type": "Keeper"}]},
      {"name": "Level", "components": [{"type": "Recorder", "id": "lvl"}]}]})");
  World w;
  w.setBuildScenes({scene});
  w.loadSceneNow(0);
  // References instead of pointers, because they can still be asked whether the object lives after
  // the reload has freed it.
  engine::ObjectRef kept = w.find("Keep");
  engine::ObjectRef level = w.find("Level");
  w.frame(0.02f);
  Keeper::created = 100;  // static state survives loads
  // Only asks for the load, unlike loadSceneNow above; the old level stays until the next frame
  // ends.
  w.loadScene(0);
  EXPECT_TRUE(level.alive());  // takes effect at the end of the frame
  w.frame(0.02f);
  EXPECT_FALSE(level.alive());
  EXPECT_TRUE(kept.alive());
  EXPECT_TRUE(w.find("Level"));
  // From 100 to 101: the reload creates one Keeper, the scene's fresh copy, while the kept one is
  // not created again. Both are then in the world, hence the two found below.
  EXPECT_EQ(Keeper::created, 101);  // the new copy's handler ran; static carried over
  EXPECT_EQ(w.findAll<Keeper>().size(), 2u);  // the scene's own copy decides itself what to do
}

// Arguments are matched to the method's parameters at run time: 5 fits the int of Add, while "x"
// does not and throws. An unknown name throws the same error type.
TEST_F(Files, MethodsRunByNameWithArguments) {
  World w;
  auto& r = w.createObject("o").add<Recorder>();
  engine::callMethod(r, "Add", {5});
  EXPECT_EQ(r.counter, 5);
  EXPECT_THROW(engine::callMethod(r, "Add", {"x"}), engine::FieldError);
  EXPECT_THROW(engine::callMethod(r, "Nope"), engine::FieldError);
}
}  // namespace
