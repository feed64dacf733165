// `rooftop play`: the game in a window. The frame loop: input, one world frame, draw, show.
#include "Play.h"

#include <chrono>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GameApp.h"
#include "Options.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Synth.h"
#include "platform/core/Dump.h"
#include "platform/core/Log.h"
#include "platform/host/AdBridge.h"
#include "platform/host/HostBridge.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/host/StandInHost.h"
#include "platform/host/WebPage.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/GameWindow.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Widgets.h"
#include "presentation/GameSounds.h"
#include "presentation/SoundSetting.h"

namespace game {
namespace {
const char* kUsage =
    "usage: rooftop [play] [--width W] [--height H] [--fullscreen] [--prefs FILE | --memory-prefs]\n"
    "                      [--scene-file FILE] [--content DIR] [--seed S]\n"
    "                      [--frames N] [--fixed-fps F] [--screenshot FILE]\n"
    "                      [--shot FRAME:FILE]... [--press FRAME:PATH]... [--state-file FILE]\n"
    "The game in a window. Left/right or A/D steer, Enter or Space starts, Escape closes the shop\n"
    "or pauses, F11 toggles fullscreen. The buttons at the top right pause and switch the sound.\n"
    "  --frames N          quit after N frames (with --screenshot: the last one is saved)\n"
    "  --fixed-fps F       every frame lasts exactly 1/F s of game time (default with --frames: 60)\n"
    "  --shot FRAME:FILE   save a PNG of that frame\n"
    "  --press FRAME:PATH  press the button at this object path before that frame\n"
    "  --state-file FILE   write the game state (JSON) there about twice a second, and at the end\n"
    "Without a display, `rooftop sim` runs the game headless.\n";

bool splitAt(const std::string& s, long& frame, std::string& rest) {
  const auto c = s.find(':');
  if (c == std::string::npos) return false;
  char* end = nullptr;
  frame = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + c || frame < 0) return false;
  rest = s.substr(c + 1);
  return !rest.empty();
}

void writeState(engine::World& w, engine::GameWindow& win, const std::string& path) {
  nlohmann::json s = engine::dumpWorld(w);
  s["ui"] = win.uiState(w);
  s["prefs"] = engine::prefs().dump();
  s["log"] = engine::Log::tail();
  s["timeScale"] = w.clock().timeScale();
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp);
    f << s.dump();
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) engine::Log::write("play: cannot write the state file " + path + ": " + ec.message());
}
// The game's sounds, made in code, into the sound card's mixer; the mixer then plays every sound
// event the game publishes. The work is a list of steps (open the device, each clip, each music
// loop, then the sound events), made after the first frame shows: a window shows a frame at its
// swap and makes them all then; a page shows one only once the loop's turn that drew it ends, so
// it starts a turn later and makes one step a turn, its frames coming on meanwhile (a music loop
// takes a tenth of a second to make there). A step that returns false ends the list.
#ifdef __EMSCRIPTEN__
constexpr long kSoundFrame = 1;
constexpr bool kOneSoundStepPerTurn = true;
#else
constexpr long kSoundFrame = 0;
constexpr bool kOneSoundStepPerTurn = false;
#endif
using SoundSteps = std::deque<std::function<bool()>>;

SoundSteps soundSteps(engine::audio::AudioDevice& audio, engine::World& w) {
  SoundSteps steps;
  steps.push_back([&audio] { return audio.open(); });
  // Plain loop variables: the browser build's compiler cannot capture structured bindings.
  for (const auto& clip : sounds::clipRecipes())
    steps.push_back([&audio, name = clip.first, recipe = clip.second] {
      auto samples = engine::audio::synthesize(recipe, audio.mixer().sampleRate());
      audio.locked([&](engine::audio::Mixer& m) { m.addClip(name, std::move(samples)); });
      return true;
    });
  for (const auto& loop : sounds::musicRecipes())
    steps.push_back([&audio, name = loop.first, recipe = loop.second] {
      auto samples = engine::audio::synthesizeLoop(recipe, audio.mixer().sampleRate());
      audio.locked([&](engine::audio::Mixer& m) { m.addClip(name, std::move(samples)); });
      return true;
    });
  steps.push_back([&audio, &w] {
    w.events().subscribe(
        [&audio](const engine::GameEvent& e) {
          const std::string s = e.stringField("sound");
          audio.locked([&](engine::audio::Mixer& m) { m.play(s); });
        },
        kSoundPlayed);
    return true;
  });
  return steps;
}

// Makes the next sound step, or all of them (see soundSteps).
void makeSounds(SoundSteps& steps) {
  while (!steps.empty()) {
    const bool more = steps.front()();
    steps.pop_front();
    if (!more) steps.clear();
    if (kOneSoundStepPerTurn) break;
  }
}

void setHudTexts(engine::GameWindow& window) {
  engine::HudControls::Texts t;
  t.title = "暂停";
  t.resume = "继续";
  t.restart = "重新开始";
#ifdef __EMSCRIPTEN__
  t.quit = "";  // a page cannot close itself: stopping its loop would only freeze it
#else
  t.quit = "退出";
#endif
  for (const std::string* s : {&t.title, &t.resume, &t.restart, &t.quit}) window.ui().fonts().want(*s);
  window.hud().setTexts(std::move(t));
}
}  // namespace

int runPlay(int argc, char** argv) {
  GameOptions opts;
  engine::WindowOptions win;
  long frames = -1;
  float fixedFps = 0;
  bool fullscreen = false;
  std::string screenshot, stateFile;
  std::multimap<long, std::string> shots, presses;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rooftop: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    long f;
    std::string rest, error;
    long long whole = 0;
    double real = 0;
    uint64_t seed = 0;
    auto bad = [&]() {
      std::fprintf(stderr, "rooftop: %s\n", error.c_str());
      return 2;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--width" || a == "--height") {
      if (!options::wholeNumber(a, next(), a == "--width" ? 160 : 120, 16384, whole, error)) return bad();
      (a == "--width" ? win.width : win.height) = int(whole);
    }
    else if (a == "--fullscreen") fullscreen = true;
    else if (a == "--prefs") opts.prefsPath = next();
    else if (a == "--memory-prefs") opts.memoryPrefs = true;
    else if (a == "--scene-file") opts.sceneFile = next();
    else if (a == "--content") opts.contentDir = next();
    else if (a == "--seed") {
      if (!options::seed(a, next(), seed, error)) return bad();
      opts.seed = seed;
    } else if (a == "--frames") {
      if (!options::wholeNumber(a, next(), 1, 1000000000, whole, error)) return bad();
      frames = long(whole);
    } else if (a == "--fixed-fps") {
      if (!options::realNumber(a, next(), 1, 1000, real, error)) return bad();
      fixedFps = float(real);
    } else if (a == "--screenshot" || a == "--state-file") {
      (a == "--screenshot" ? screenshot : stateFile) = next();
      if (!options::writablePath(a, a == "--screenshot" ? screenshot : stateFile, error)) return bad();
    }
    else if ((a == "--shot" || a == "--press") && splitAt(next(), f, rest))
      (a == "--shot" ? shots : presses).emplace(f, rest);
    else {
      std::fprintf(stderr, "rooftop: unknown or malformed option '%s'\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (frames > 0 && fixedFps <= 0) fixedFps = 60;
  if (!screenshot.empty() && frames > 0) shots.emplace(frames - 1, screenshot);

#ifdef __EMSCRIPTEN__
  // The page's animation frames run the loop after this function's stack is gone: the window and
  // the game live as long as the page.
  engine::GameWindow& window = *new engine::GameWindow;
#else
  engine::GameWindow window;
#endif
  if (!window.open(win)) {
    std::fprintf(stderr,
                 "rooftop: cannot open the game window: %s.\n"
                 "Run the game without a window with `rooftop sim` (see `rooftop sim --help`).\n",
                 window.error().c_str());
    engine::webpage::cannotStart(window.error());
    return 1;
  }
  if (fullscreen) window.window().toggleFullscreen();

  // The placeholder ad's timer runs on real time, unscaled and unclamped: a long frame or a
  // hidden window counts in full. A run at a fixed frame rate counts its frames instead, so it
  // shows the same moments however slowly they are drawn (the screenshots, the window tests).
  auto hostSeconds = std::make_shared<double>(0.0);
  std::function<double()> hostNow;  // empty: the stand-in's own monotonic clock
  if (fixedFps > 0) hostNow = [hostSeconds] { return *hostSeconds; };
  engine::HostBridge::install(std::make_unique<engine::StandInHost>(engine::StandInHost::Mode::Window, hostNow));
  engine::webpage::install();  // the browser build's links and saves (nothing on the desktop)
  engine::AdBridge::install(std::make_unique<engine::StandInAdBridge>());
#ifdef __EMSCRIPTEN__
  GameApp& app = *new GameApp(opts);
#else
  GameApp app(opts);
#endif
  if (!app.loadScene(0)) {
    std::fprintf(stderr, "rooftop: the race scene could not be loaded (see the log line above)\n");
    return 1;
  }
  engine::World& w = app.world();
  setHudTexts(window);
  window.hud().setMuted(sounds::savedMuted());  // the sound switch as the player left it
#ifdef __EMSCRIPTEN__
  engine::audio::AudioDevice& audio = *new engine::audio::AudioDevice;  // lives as long as the page
#else
  engine::audio::AudioDevice audio;
#endif

  using Clock = std::chrono::steady_clock;
  // The loop keeps its own copies of what it changes (see the heap note above).
#ifdef __EMSCRIPTEN__
  bool& shotFailed = *new bool(false);  // the page's loop outlives this stack frame
#else
  bool shotFailed = false;
#endif
  window.window().runLoop([&window, &app, &w, &shotFailed, &audio, frames, fixedFps, shots, presses, stateFile, hostSeconds, last = Clock::now(),
                           sinceState = 0.0, frame = 0L, sounds = SoundSteps{}]() mutable {
    if (frames >= 0 && frame >= frames) return false;
    if (!window.handleEvents(w)) return false;
    if (!window.window().pageVisible()) {  // a hidden page pauses: the world does not step
      last = Clock::now();
      return true;
    }
    for (auto [it, end] = presses.equal_range(frame); it != end; ++it) {
      engine::SceneObject* o = w.findPath(it->second);
      auto* b = o ? o->get<engine::Button>() : nullptr;
      if (!b || !b->click()) engine::Log::write("play: the button '" + it->second + "' did not take the press");
    }
    const auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (fixedFps > 0) {
      dt = 1.f / fixedFps;
      *hostSeconds += dt;
    }
    dt = std::min(dt, 0.1f);  // a stall (window drag, breakpoint) is not a leap in the race
    // Paused, the world is not stepped at all: its clock, physics and effects stand still.
    const bool paused = window.hud().paused();
    if (!paused) app.frame(dt);
    sounds::saveMuted(window.hud().muted());
    audio.locked([&](engine::audio::Mixer& m) {
      m.setMuted(window.hud().muted());
      m.setMusic(paused ? sounds::MenuMusic : app.sounds().music(), 1.0f);
    });
    window.render(w, paused ? 0.f : dt);
    const auto action = window.hud().takeAction();
    if (action == engine::HudControls::Action::Quit) return false;
    if (action == engine::HudControls::Action::Restart) w.loadScene(0);
    for (auto [it, end] = shots.equal_range(frame); it != end; ++it)
      if (!window.screenshot(it->second)) shotFailed = true;
    window.present();
    if (frame == kSoundFrame) sounds = soundSteps(audio, w);  // after the first frame, so it shows sooner
    makeSounds(sounds);
    sinceState += dt;
    if (!stateFile.empty() && sinceState >= 0.5) {
      sinceState = 0;
      writeState(w, window, stateFile);
    }
    ++frame;
    return true;
  });
  if (!stateFile.empty()) writeState(w, window, stateFile);
  if (shotFailed) {
    std::fprintf(stderr, "rooftop: a screenshot could not be saved (see the log line above)\n");
    return 1;
  }
  return 0;
}
}  // namespace game
