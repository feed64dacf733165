/*
 * Runs the game without a window in fixed time steps and reports its state as JSON. The options
 * and the script are read before the game is built, so a mistake in either ends the run early with
 * code 2. Each pass of the main loop performs the script actions that are due and then steps the
 * world one frame, while an event listener marks the actions that wait for an event. Snapshots
 * collect in memory and are written with the final state once the preferences are flushed. A scene
 * that does not load or a dump that cannot be written gives code 1.
 */
#include "Sim.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "GameApp.h"
#include "Options.h"
#include "SimScript.h"
#include "platform/core/Dump.h"
#include "platform/core/FileRead.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/host/LinkOpener.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"
#include "SimAds.h"
#include "SimSaveTrace.h"

namespace game {
namespace {
using nlohmann::json;

const char* kUsage =
    "usage: rooftop sim [--seconds T] [--fps N] [--seed S] [--prefs FILE | --memory-prefs]\n"
    "                   [--script FILE] [--dump FILE] [--scene-file FILE] [--content DIR] [--quiet]\n"
    "Runs the game headless: a fixed frame duration (1/fps), seeded randomness, a script of timed\n"
    "actions, and a JSON dump of the state at the script's dump actions and at the end.\n";

// Names must match exactly, case included; `k` is left unset for an unknown one.
bool keyByName(const std::string& n, engine::Key& k) {
  static const std::map<std::string, engine::Key> keys = {
      {"Up", engine::Key::Up},       {"Down", engine::Key::Down},   {"Left", engine::Key::Left},
      {"Right", engine::Key::Right}, {"A", engine::Key::A},         {"D", engine::Key::D},
      {"W", engine::Key::W},         {"S", engine::Key::S},         {"Enter", engine::Key::Enter},
      {"Space", engine::Key::Space}, {"Escape", engine::Key::Escape}};
  auto it = keys.find(n);
  if (it == keys.end()) return false;
  k = it->second;
  return true;
}

// Whether the progress reaches the disk: {"state": "saved"} or the state with its problem.
json saveStatus() {
  const engine::Prefs& p = engine::prefs();
  json s = {{"state", engine::saveStateName(p.saveState())}};
  if (!p.saveProblem().empty()) s["problem"] = p.saveProblem();
  return s;
}

// Script dumps and the final state are both built here, so they share one layout; a script dump
// adds its label.
json state(engine::World& w) {
  json s = engine::dumpWorld(w);
  s["prefs"] = engine::prefs().dump();
  s["save"] = saveStatus();
  s["links"] = engine::recordedLinks();  // RateUs and the like: recorded, never opened
  s["log"] = engine::Log::tail();
  return s;
}

bool logged(const std::string& line) { return engine::Log::contains(line); }

// Runs one action; false when it asks to stop.
bool perform(SimAction& a, engine::World& w, json& dumps) {
  if (a.kind == "press") {
    // A missing object, a missing button and a refused press are only logged, so the script
    // carries on.
    engine::SceneObject* o = w.findPath(a.target);
    auto* b = o ? o->get<engine::Button>() : nullptr;
    if (!b)
      engine::Log::write("sim: no button at '" + a.target + "'");
    else if (!b->click())
      engine::Log::write("sim: button '" + a.target + "' ignored the press");
  } else if (a.kind == "call") {
    engine::SceneObject* o = w.findPath(a.target);
    // Removed components are passed over. The loop does not stop at a match, so among several of
    // the same type the last one is called.
    engine::Component* target = nullptr;
    if (o)
      for (auto& c : o->components())
        if (!c->isRemoved() && c->type().name == a.component) target = c.get();
    if (!target) {
      engine::Log::write("sim: no " + a.component + " at '" + a.target + "'");
    } else {
      // An exception from the call ends this action, not the run.
      try {
        engine::callMethod(*target, a.method, a.args);
      } catch (const std::exception& e) {
        engine::Log::write(std::string("sim: call failed: ") + e.what());
      }
    }
  } else if (a.kind == "hold" || a.kind == "release") {
    // This only changes the key's held state; the frame that follows turns held keys into button
    // clicks through applyHeldControls.
    engine::Key k;
    if (keyByName(a.target, k))
      engine::Input::setHeld(k, a.kind == "hold");
    else
      engine::Log::write("sim: unknown key '" + a.target + "'");
  } else if (a.kind == "ad") {
    setNextRewardedOutcome(a.flag);
  } else if (a.kind == "dump") {
    // Actions run before the frame step, so the snapshot shows the world as the previous frame
    // left it, plus what earlier actions in this pass changed.
    json d = state(w);
    d["label"] = a.label;
    dumps.push_back(std::move(d));
  } else if (a.kind == "stop") {
    return false;
  }
  return true;
}

}  // namespace

int runSim(int argc, char** argv) {
  GameOptions opt;
  // Without a seed GameApp would take one from the system; a fixed default gives repeated runs the
  // same random sequence.
  opt.seed = 1;
  double seconds = 60;
  int fps = 60;
  std::string scriptPath, dumpPath;
  bool quiet = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Exits on the spot when the value is missing, since the lambda has to return a string and
    // cannot end runSim itself.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rooftop sim: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    std::string error;
    auto bad = [&]() {
      std::fprintf(stderr, "rooftop sim: %s\n", error.c_str());
      return 2;
    };
    long long whole = 0;
    uint64_t seed = 0;
    if (a == "--seconds") {
      if (!options::realNumber(a, next(), 0, 1e6, seconds, error)) return bad();
    } else if (a == "--fps") {
      if (!options::wholeNumber(a, next(), 1, 1000, whole, error)) return bad();
      fps = int(whole);
    } else if (a == "--seed") {
      if (!options::seed(a, next(), seed, error)) return bad();
      opt.seed = seed;
    } else if (a == "--dump") {
      dumpPath = next();
      // "-" means standard output, so there is no folder to test.
      if (dumpPath != "-" && !options::writablePath(a, dumpPath, error)) return bad();
    } else if (a == "--prefs") {
      opt.prefsPath = next();
    } else if (a == "--memory-prefs") {
      opt.memoryPrefs = true;
    } else if (a == "--script") {
      scriptPath = next();
    } else if (a == "--scene-file") {
      opt.sceneFile = next();
    } else if (a == "--content") {
      opt.contentDir = next();
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "rooftop sim: unknown option '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (quiet) engine::Log::setEcho(false);

  std::vector<SimAction> actions;
  if (!scriptPath.empty()) {
    std::string text, why;
    if (engine::readDataFile(scriptPath, text, why) != engine::FileReadStatus::Ok) {
      std::fprintf(stderr, "rooftop sim: cannot read the script %s: %s\n", scriptPath.c_str(), why.c_str());
      return 2;
    }
    try {
      actions = parseSimScript(text);
    } catch (const SimScriptError& e) {
      std::fprintf(stderr, "rooftop sim: %s: %s\n", scriptPath.c_str(), e.what());
      return 2;
    }
  }

  if (!installSaveTrace()) return 2;  // the kill test's view of the save writes
  // Cleared before GameApp is built, so its start-up lines can satisfy an action's afterLog but
  // earlier ones cannot.
  engine::Log::clear();
  installSimAds();
  GameApp app(opt);
  // Actions waiting on an event are marked as soon as a matching one is published.
  app.world().events().subscribe([&actions](const engine::GameEvent& e) {
    json fields;
    for (auto& a : actions)
      if (!a.done && !a.eventSeen && !a.afterEvent.empty()) {
        // Null means not built yet: an event's fields are dumped only if some action still waits
        // for an event, and the other waiting actions then reuse them.
        if (fields.is_null()) fields = engine::dumpEvent(e)["fields"];
        if (eventMatches(a, e.name, fields)) a.eventSeen = true;
      }
  });
  // Loading comes after the subscription, so an event published during the load can already mark a
  // waiting action.
  if (!app.loadScene(0)) {
    std::fprintf(stderr, "rooftop sim: the scene could not be loaded (see the log line above)\n");
    return 1;
  }
  engine::World& w = app.world();
  json dumps = json::array();
  const double dt = 1.0 / fps;
  // Rounds to the nearest frame. 0.29 s at 100 fps multiplies to just under 29, which plain
  // truncation would turn into 28 frames.
  const long frames = long(seconds * fps + 0.5);
  long f = 0;
  bool running = true;
  for (; f < frames && running; ++f) {
    // Computed from the frame number, not summed, so rounding errors do not build up over a long
    // run.
    const double now = f * dt;
    for (auto& a : actions) {
      // The tolerance absorbs rounding: at 49 fps, frame 49 comes out just below 1 s, and an
      // action set for 1 s would otherwise slip to frame 50.
      if (a.done || a.at > now + 1e-9) continue;
      // Time, log line and event must all be met where they are set; an action that is held back
      // is tested again next frame.
      if (!a.afterLog.empty() && !logged(a.afterLog)) continue;
      if (!a.afterEvent.empty() && !a.eventSeen) continue;
      // Set before the action runs, so the listener skips it if the action itself publishes a
      // matching event.
      a.done = true;
      // A stop does not cut this pass short: other due actions still run, and only the frame step
      // is left out.
      if (!perform(a, w, dumps)) running = false;
    }
    if (running) app.frame(float(dt));
  }
  engine::prefs().flush();  // a last attempt (a failing save retries only now and then)
  if (!dumpPath.empty()) {  // built only for a dump: it walks every object and field
    // The flush above comes first so that the "save" entry of the final state includes its
    // outcome.
    json out = {{"dumps", dumps}, {"final", state(w)}};
    std::ofstream o(dumpPath == "-" ? "/dev/stdout" : dumpPath, std::ios::binary);
    o << out.dump(1) << "\n";
    // A stream that failed to open is also in a failed state, so this test catches that case too.
    if (!o) {
      std::fprintf(stderr, "rooftop sim: cannot write %s\n", dumpPath.c_str());
      return 1;
    }
  }
  // Unsaved progress is reported on stderr but leaves the exit code at 0.
  if (engine::prefs().saveState() != engine::SaveState::Saved)
    std::fprintf(stderr, "rooftop sim: progress was not saved (%s): %s\n",
                 engine::saveStateName(engine::prefs().saveState()), engine::prefs().saveProblem().c_str());
  // What happened, in a few lines.
  const auto& c = w.clock();
  std::printf("sim: %ld frames, %.2f s game time, time scale %g, %zu objects\n", f, c.time(), c.timeScale(),
              w.objectCount());
  // Limits the summary to 12 non-empty texts of active objects; after that the callback returns at
  // once for the rest of the walk.
  int shown = 0;
  w.forEachObject([&](engine::SceneObject& o) {
    if (!o.activeInHierarchy() || shown >= 12) return;
    if (auto* t = o.get<engine::Text>())
      if (!t->text.empty()) {
        std::printf("  %s: %s\n", o.path().c_str(), t->text.c_str());
        ++shown;
      }
  });
  return 0;
}
}  // namespace game
