#include "FuzzEntries.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "SimScript.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsFile.h"

namespace fuzzentry {
namespace {
std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::setEcho(false);
  game::registerAllTypes();
  // Game components read prefs while they are created; never touch a real file.
  engine::prefs().openInMemory();
}

void sceneLoader(const uint8_t* data, size_t size) {
  setUp();
  engine::Log::clear();
  engine::World world;
  world.addSystem(std::make_unique<engine::PhysicsWorld>());
  engine::SceneLoader loader(world);
  // A directory that does not exist: relative includes fail instead of reading the tree.
  const std::string file = "/nonexistent-fuzz-dir/scene.json";
  try {
    loader.loadSceneJson(text(data, size), file);
  } catch (const engine::SceneError&) {
    return;
  }
  // Copies made at run time go through the same builder: copy each template once.
  std::vector<const engine::Template*> all;
  for (auto& [name, t] : world.templates().all()) all.push_back(t.get());
  for (const engine::Template* t : all) {
    try {
      loader.instantiate(*t, nullptr);
    } catch (const engine::SceneError&) {
    }
  }
}

void prefsReader(const uint8_t* data, size_t size) {
  setUp();
  const engine::prefsfile::ReadResult first = engine::prefsfile::parse(text(data, size));
  const std::string again = engine::prefsfile::serialize(first.values);
  const engine::prefsfile::ReadResult second = engine::prefsfile::parse(again);
  if (!second.problems.empty())
    throw FuzzFinding("a written prefs file reads back with problems: " + second.problems.front() + "\n" + again);
  if (second.values.size() != first.values.size())
    throw FuzzFinding("a written prefs file reads back with another key count:\n" + again);
  for (auto& [key, e] : first.values) {
    auto it = second.values.find(key);
    if (it == second.values.end()) throw FuzzFinding("key lost in a round trip: " + key);
    const engine::prefsfile::Entry& b = it->second;
    if (b.isFloat != e.isFloat || (e.isFloat ? !sameBits(b.f, e.f) : b.i != e.i))
      throw FuzzFinding("value changed in a round trip: " + key + "\n" + again);
  }
}

void simScript(const uint8_t* data, size_t size) {
  setUp();
  try {
    std::vector<game::SimAction> actions = game::parseSimScript(text(data, size));
    for (const game::SimAction& a : actions)
      if (a.kind.empty() || a.at < 0) throw FuzzFinding("an accepted action without a kind or with a negative time");
  } catch (const game::SimScriptError&) {
  }
}

}  // namespace fuzzentry
