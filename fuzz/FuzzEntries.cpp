#include "FuzzEntries.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "SimScript.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsFile.h"

namespace fuzzentry {
namespace {
std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The loader's fast parser must read what json::parse reads, and refuse nothing it takes but
// what it leaves to it (a byte order mark, deep nesting).
void sameParse(const std::string& t) {
  nlohmann::json fast;
  const bool took = engine::parseJsonFast(t, fast);
  nlohmann::json slow;
  try {
    slow = nlohmann::json::parse(t);
  } catch (const nlohmann::json::exception&) {
    if (took) throw FuzzFinding("the fast JSON parser took text that json::parse refuses");
    return;
  }
  if (took && !engine::sameDocument(fast, slow)) throw FuzzFinding("the fast JSON parser read another document");
}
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
  sameParse(text(data, size));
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
  // Bindings run on a press: a button pressing itself or another must end, not recurse.
  world.frame(0.02f);
  for (engine::Button* b : world.findAll<engine::Button>()) b->click();
  world.frame(0.02f);
}

namespace {
// Reads choices from the fuzz bytes; past the end every choice is 0.
class Choices {
 public:
  Choices(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  unsigned pick(unsigned count) { return count ? (i_ < n_ ? d_[i_++] : 0) % count : 0; }
  bool more() const { return i_ < n_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

using nlohmann::json;

const char* const kNames[] = {"Canvas", "Button", "Player", "GameManager", "END", "a", "a/b", ""};
const char* const kTypes[] = {"Button", "Text", "Image", "Player", "Enemy", "GameManager", "CanvasGroup",
                              "LevelCompleteShopManager", "ShopManager", "NoSuchType"};
const char* const kFields[] = {"interactable", "text", "Speed", "fillAmount", "EndPanel", "Patterns", "onClick",
                               "alpha", "enabled", "nope"};

// A value of any JSON kind, sometimes a plausible one.
json anyValue(Choices& c, const std::vector<std::string>& paths, int depth = 0) {
  switch (c.pick(11)) {
    case 0: return nullptr;
    case 1: return c.pick(2) == 1;
    case 2: return int(c.pick(256)) - 128;
    case 3: return std::vector<double>{0.5, 1e39, -1e39, 1e-9, 2147483648.0, 1e300}[c.pick(6)];
    case 4: return kNames[c.pick(8)];
    case 5: return paths.empty() ? json("none") : json(paths[c.pick(unsigned(paths.size()))]);
    case 6: return json::array({c.pick(3), c.pick(3), c.pick(3)});
    case 7: return depth < 3 ? json::array({anyValue(c, paths, depth + 1)}) : json::array();
    case 8: return depth < 3 ? json{{"k", anyValue(c, paths, depth + 1)}} : json::object();
    case 9: return std::numeric_limits<uint64_t>::max();
    default: return "T" + std::to_string(c.pick(4));
  }
}

// A binding aimed at one of the scene's objects (often a control: the press may cycle).
json binding(Choices& c, const std::vector<std::string>& paths) {
  json b = {{"target", paths.empty() ? json("x") : json(paths[c.pick(unsigned(paths.size()))])},
            {"component", c.pick(3) ? "Button" : kTypes[c.pick(10)]},
            {"method", c.pick(3) ? "Click" : (c.pick(2) ? "Hide" : "OffScripts")}};
  if (c.pick(4) == 0) b["arg"] = anyValue(c, paths);
  return b;
}

json object(Choices& c, std::vector<std::string>& paths, const std::string& parent, int depth);

json component(Choices& c, const std::vector<std::string>& paths) {
  json comp = {{"type", c.pick(8) ? json(kTypes[c.pick(10)]) : anyValue(c, paths)}};
  if (comp["type"] == "Button" || c.pick(4) == 0) {
    json clicks = json::array();
    for (unsigned k = c.pick(3) + 1; k > 0; --k) clicks.push_back(binding(c, paths));
    comp["onClick"] = clicks;
  }
  for (unsigned k = c.pick(3); k > 0; --k) comp[kFields[c.pick(10)]] = anyValue(c, paths);
  return comp;
}

json object(Choices& c, std::vector<std::string>& paths, const std::string& parent, int depth) {
  json o = json::object();
  const unsigned nameKind = c.pick(8);
  const std::string name = std::string(kNames[c.pick(7)]) + std::to_string(paths.size());
  o["name"] = nameKind ? json(name) : anyValue(c, paths);  // names of every JSON type
  const std::string path = parent.empty() ? name : parent + "/" + name;
  paths.push_back(path);
  if (c.pick(4) == 0) o["tag"] = c.pick(2) ? json("Respawn") : anyValue(c, paths);
  if (c.pick(4) == 0) o["layer"] = c.pick(2) ? json(c.pick(40)) : anyValue(c, paths);
  if (c.pick(6) == 0) o["active"] = c.pick(3) ? json(c.pick(2) == 1) : anyValue(c, paths);
  if (c.pick(6) == 0) o["position"] = c.pick(2) ? json::array({0, c.pick(3), 1e39}) : anyValue(c, paths);
  if (c.pick(6) == 0) o["instance"] = "T" + std::to_string(c.pick(4));
  if (c.pick(2)) {
    json comps = json::array();
    for (unsigned k = c.pick(3) + 1; k > 0; --k) comps.push_back(component(c, paths));
    o["components"] = comps;
  }
  if (depth < 6 && c.pick(3) == 0) {
    json kids = json::array();
    for (unsigned k = c.pick(4) + 1; k > 0 && c.more(); --k) kids.push_back(object(c, paths, path, depth + 1));
    o["children"] = kids;
  }
  return o;
}
}  // namespace

std::string sceneStructureText(const uint8_t* data, size_t size) {
  Choices c(data, size);
  std::vector<std::string> paths;
  json scene = json::object();
  // Templates that copy each other: T0..T3, each may hold copies of any (itself included).
  if (c.pick(2)) {
    json templates = json::object();
    for (int t = 0; t < 4; ++t) {
      std::vector<std::string> local;
      json node = object(c, local, "", 3);
      if (c.pick(2)) {
        json kids = node.value("children", json::array());
        for (unsigned k = c.pick(3) + 1; k > 0; --k) kids.push_back({{"instance", "T" + std::to_string(c.pick(4))}});
        node["children"] = kids;
      }
      templates["T" + std::to_string(t)] = node;
    }
    scene["templates"] = templates;
  }
  json objects = json::array();
  for (unsigned k = c.pick(6) + 1; k > 0 && c.more(); --k) objects.push_back(object(c, paths, "", 0));
  scene["objects"] = objects;
  return scene.dump();
}

void sceneStructure(const uint8_t* data, size_t size) {
  const std::string text = sceneStructureText(data, size);
  sceneLoader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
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
