#include "GameApp.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>

#include "GameTypes.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/gfx/Presentation.h"
#include "platform/host/AdBridge.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Widgets.h"
#include "presentation/Presentation.h"
#include "progress/SaveCheck.h"
#include "progress/SaveNotice.h"
#include "race/RaceSceneCheck.h"

namespace game {
namespace fs = std::filesystem;

std::string defaultContentDir() {
  if (const char* c = std::getenv("ROOFTOP_CONTENT")) return c;
  return ROOFTOP_CONTENT_DIR;
}

GameApp::GameApp(const GameOptions& o) : opts_(o) {
  if (opts_.contentDir.empty()) opts_.contentDir = defaultContentDir();
  if (opts_.seed)
    engine::Random::seed(*opts_.seed);
  else
    engine::Random::seedFromSystem();
  if (opts_.memoryPrefs)
    engine::prefs().openInMemory();
  else
    engine::prefs().open(opts_.prefsPath.empty() ? engine::Prefs::defaultPath() : opts_.prefsPath);
  checkSavedProgress();  // one log line per hand-edited or damaged value

  world_ = std::make_unique<engine::World>();
  registerAllTypes();
  registerPresentation();
  world_->addSystem(std::make_unique<engine::PhysicsWorld>());
  engine::installAdDelivery(*world_);
  const std::string scene0 =
      opts_.sceneFile.empty() ? (fs::path(opts_.contentDir) / "scenes" / "race.json").string() : opts_.sceneFile;
  world_->setBuildScenes({scene0});
  SaveNotice::create(*world_);  // tells the player while progress is not being saved
  engine::prefs().publishFailuresTo(&world_->events());  // and tools and tests, as "saveFailed"
  world_->setSceneCheck(raceSceneProblem);  // a scene that cannot race is refused at load
  // Every write is durable by the end of the frame in which it was made.
  world_->setEndOfFrameHook([] { engine::prefs().endOfFrame(); });
  world_->setBeforeUpdateHook([w = world_.get()] { applyHeldControls(*w); });
  // The on-screen arrows steer while a finger holds them, as the arrow keys do.
  engine::Input::bindHoldButton("LeftButton", engine::Key::Left);
  engine::Input::bindHoldButton("RightButton", engine::Key::Right);
  cues_ = std::make_unique<SoundCues>(*world_);
}

GameApp::~GameApp() {
  cues_.reset();
  engine::prefs().publishFailuresTo(nullptr);
  world_.reset();
  engine::prefs().flush();
}

bool GameApp::loadScene(int index) {
  try {
    world_->loadSceneNow(index);
    return true;
  } catch (const engine::SceneError& e) {
    engine::Log::write(std::string("scene error: ") + e.what());
    return false;
  }
}

void applyHeldControls(engine::World& w) {
  std::vector<const std::string*> pressed;  // each control once a frame, however many keys hold it
  for (const engine::KeyBinding& k : engine::presentation().bindings()) {
    if (k.action != engine::KeyBinding::Action::Hold || !engine::Input::held(k.key)) continue;
    if (std::find_if(pressed.begin(), pressed.end(), [&](const std::string* c) { return *c == k.control; }) != pressed.end())
      continue;
    pressed.push_back(&k.control);
    if (engine::SceneObject* o = w.find(k.control))
      if (auto* b = o->get<engine::Button>()) b->click();
  }
}

void GameApp::frame(float dt) {
  world_->frame(dt);
  cues_->frame(dt);
}
}  // namespace game
