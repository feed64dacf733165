// Race setup: the course for the stage, the finish line, the AI runners' names, the chased
// runners and the runners' switch. Standings and the stage end live in their own files.
#include "race/GameManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/ui/Widgets.h"
#include "prefkeys/GameEvents.h"
#include "prefkeys/PrefKeys.h"
#include "racers/Enemy.h"
#include "runner/CourseVocabulary.h"
#include "runner/Player.h"
#include "runner/RunnerModel.h"

namespace game {
// The three statics belong to no instance, so they outlive a GameManager. drawCourse records its
// pattern numbers in patternNum, and a later instance that finds LostLevel set can rebuild the
// same course from them.
engine::ObjectRef GameManager::LastPattern;
bool GameManager::LostLevel = false;
std::vector<int> GameManager::patternNum;

namespace {
constexpr const char* kEndMarker = "END";
// Stage 10 alone gets a third pattern: "at most 10" adds one, "at least 10" adds another.
constexpr int kLongCourseStage = 10;
// Chased runners are set down this far below their markers.
constexpr float kChasedDrop = 2.f;
constexpr float kRunningMove = 2.f;

void setActive(const engine::ObjectRef& o, bool a) {
  if (engine::SceneObject* p = o.get()) p->setActive(a);
}

/// The direct child named "END" of a pattern copy.
engine::SceneObject* endMarker(engine::SceneObject& pat) {
  for (engine::SceneObject* c : pat.children())
    if (c->name() == kEndMarker && !c->isRemoving()) return c;
  return nullptr;
}

// Enables the component and also sets the Move parameter on the runner's model, so that the
// figure's animation follows the switch.
void startRunning(engine::Component& runner) {
  runner.setEnabled(true);
  ModelAnimator(engine::ObjectRef(findRunnerModel(runner.object()))).setFloat(anim::Move, kRunningMove);
}
}  // namespace

const std::array<const char*, 66>& GameManager::nameTable() {
  static const std::array<const char*, 66> table = {
      "DANIEL", "JAMES",  "EMILY",   "JACK",    "CONOR",    "AMELIA",  "ADAM",      "LIAM",    "NOAH",
      "EMMA",   "MIA",    "ANNA",    "OLIVIA",  "CILLIAN",  "HANNAH",  "OLIVER",    "SOPHIE",  "AOIFE",
      "HARRY",  "CHARLIE", "GRACE",  "AVA",     "FINN",     "LILY",    "FIONN",     "PATRICK", "CHLOE",
      "DAVID",  "LUKE",   "MICHAEL", "CIAN",    "SARAH",    "DYLAN",   "ELLA",      "LUCY",    "ALEX",
      "ALEXANDER", "MATTHEW", "JULIA", "RYAN",  "BEN",      "SAOIRSE", "ETHAN",     "OIS\u00CDN", "SE\u00C1N",
      "SAMUEL", "JOSEPH", "CIARA",   "JOHN",    "OSCAR",    "LAUREN",  "NATHAN",    "SOFIA",   "CARA",
      "TADHG",  "DARRAGH", "LEO",    "ROBYN",   "BENJAMIN", "LEON",    "AARON",     "LENA",    "ZOE",
      "FILIP",  "MAX",    "MAYA"};
  return table;
}

// Copies the table into the reflected `names` field, which can then hold a different list;
// SetNames falls back to the table where that list is shorter.
GameManager::GameManager() : names(nameTable().begin(), nameTable().end()) {}

// The order matters: the course must move the finish line before TotalDistance is measured, and
// `enemies` and `player` must be filled before OffScripts(false) can freeze them.
void GameManager::start() {
  auto& w = engine::world();
  // All 100 stages done: the play control gives way to the completion object.
  if (prefkeys::LevelNo.get(0) == 101) {
    setActive(playeButton, false);
    setActive(CompleteGame, true);
  }
  // Coin balance.
  if (engine::Text* t = coinstext.get()) t->text = std::to_string(prefkeys::Coins.get(0));
  // A stage end left the clock stopped; no AI runner has finished this race yet.
  w.clock().setTimeScale(1);
  PositionsLost = 0;
  stageEnded_ = false;
  // Stage number, at least two digits.
  const int stage = prefkeys::LevelNo.get(1);
  if (engine::Text* t = StageText.get()) t->text = (stage <= 9 ? "0" : "") + std::to_string(stage);
  // The course: fixed on stages 1 and 2, built from patterns after that.
  switch (prefkeys::LevelNo.get(1)) {
    case 1:
      // The switch also lands here when no stage is saved, since the default is 1. Writing it out
      // makes later reads with a default of 0 see stage 1 as well.
      prefkeys::LevelNo.set(1);
      placeFinishAt(placePattern(0, PatternPosition.get()));
      setActive(Enemies, false);
      setActive(ChasedEnemy, false);
      break;
    case 2:
      setActive(Enemies, false);
      setActive(ChasedEnemy, false);
      // The fixed courses use index stage - 1: pattern 0 on stage 1 and pattern 1 here. Drawn
      // courses start at index 2.
      placeFinishAt(placePattern(1, PatternPosition.get()));
      break;
    default:
      SetPattrens();
      break;
  }
  // The AI runners' names; the chased runners are placed 0.1 s later.
  SetNames();
  invoke("SetEnemiesPositions", 0.1f);
  // The runners that the standings compare.
  enemies.clear();
  for (Enemy* e : w.findAll<Enemy>()) enemies.emplace_back(e);
  player = engine::CompRef<Player>(w.findFirst<Player>());
  if (!player) engine::Log::write("GameManager: the scene has no Player; standings and progress skip it");
  // Standings every second; every runner frozen until the race starts.
  invokeRepeating("SetCurrentPostion", 0, 1);
  OffScripts(false);
  // Progress bar: the distance to cover, then a refresh every half second.
  TotalDistance = 0;
  if (Player* p = player.get(); p && FinishLine) {
    const engine::Vec3 a = p->object().position(), b = FinishLine->position();
    // Measured on the ground plane, ignoring height: from (0, 0, 0) to (3, 5, 4) it is 5.
    TotalDistance = glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
  }
  invokeRepeating("ProgressBar", 0, 0.5f);
}

// Returns the new copy as a child of `parent`, or nullptr after logging why there is none. Callers
// treat nullptr as the end of the course.
engine::SceneObject* GameManager::placePattern(int index, engine::SceneObject* parent) {
  if (!parent) {
    engine::Log::write("GameManager: no anchor to place pattern " + std::to_string(index) + " under");
    return nullptr;
  }
  // The range is tested before the entry is read, and an entry inside the range may still have no
  // template set.
  if (index < 0 || size_t(index) >= Patterns.size() || !Patterns[size_t(index)].tpl) {
    engine::Log::write("GameManager: pattern " + std::to_string(index) + " is not among the " +
                       std::to_string(Patterns.size()) + " set patterns; course left short");
    return nullptr;
  }
  return &engine::world().instantiate(*Patterns[size_t(index)].tpl, parent);
}

// With no pattern or no END child, the finish line stays where it is.
void GameManager::placeFinishAt(engine::SceneObject* pat) {
  if (!pat) return;
  engine::SceneObject* end = endMarker(*pat);
  if (!end) {
    engine::Log::write("GameManager: pattern '" + pat->name() + "' has no \"END\" child; finish line not moved");
    return;
  }
  if (FinishLine) FinishLine->setPosition(end->position());
  // Runs after the line has moved, because the buildings take over its new position.
  if (FinishLineBuildings && FinishLine) FinishLineBuildings->setPosition(FinishLine->position());
}

void GameManager::SetPattrens() {
  if (LostLevel) {
    repeatCourse();
  } else {
    drawCourse();
  }
}

// Rebuilds the recorded chain: for {4, 2, 7}, pattern 4 goes under PatternPosition, 2 under the
// END of 4, and 7 under the END of 2. pattern1 keeps the first copy and pattern the last one
// placed.
void GameManager::repeatCourse() {
  if (patternNum.empty()) {
    // Only a loss on a fixed-course stage leaves nothing recorded: build that stage's course,
    // or draw a fresh one where the stage has no fixed course.
    const int stage = prefkeys::LevelNo.get(0);
    if (stage < 3) {
      const int fixed = stage == 2 ? 1 : 0;
      engine::Log::write("GameManager: no course recorded to repeat; building fixed course " + std::to_string(fixed));
      pattern = pattern1 = engine::ObjectRef(placePattern(fixed, PatternPosition.get()));
      placeFinishAt(pattern.get());
    } else {
      engine::Log::write("GameManager: no course recorded to repeat; drawing a new one");
      drawCourse();
    }
    return;
  }
  // Cleared first, so if even the first copy fails, placeFinishAt gets nullptr and moves nothing.
  pattern = pattern1 = engine::ObjectRef();
  for (size_t k = 0; k < patternNum.size(); ++k) {
    engine::SceneObject* parent = PatternPosition.get();
    if (k > 0) {
      engine::SceneObject* last = pattern.get();
      parent = last ? endMarker(*last) : nullptr;
      if (!parent) break;  // the last pattern had no END; its copy logged already
    }
    engine::SceneObject* copy = placePattern(patternNum[k], parent);
    // `pattern` still holds the previous copy here, so the finish line goes to the end of what was
    // built.
    if (!copy) break;
    if (k == 0) pattern1 = engine::ObjectRef(copy);
    pattern = engine::ObjectRef(copy);
  }
  placeFinishAt(pattern.get());
}

void GameManager::drawCourse() {
  // Emptied before the check below, so a failed build leaves no old numbers behind for
  // repeatCourse to replay.
  patternNum.clear();
  const int last = int(Patterns.size()) - 1;
  // Indices 0 and 1 are the fixed courses and are never drawn, so at least index 2 must exist.
  if (last < 2) {
    engine::Log::write("GameManager: at least 3 patterns are needed from stage 3 on, the scene sets " +
                       std::to_string(Patterns.size()) + "; no course built");
    return;
  }
  auto drawOne = [&](engine::SceneObject* parent) -> engine::SceneObject* {
    // A missing anchor ends the course before a number is drawn, so nothing is recorded for it.
    if (!parent) return nullptr;
    const int r = engine::Random::range(2, last);
    // Recorded in the order of placement, which is the order repeatCourse follows.
    patternNum.push_back(r);
    return placePattern(r, parent);
  };
  auto afterEnd = [](engine::SceneObject* pat) -> engine::SceneObject* {
    if (!pat) return nullptr;
    engine::SceneObject* end = endMarker(*pat);
    if (!end) engine::Log::write("GameManager: pattern '" + pat->name() + "' has no \"END\" child; course ends there");
    return end;
  };
  engine::SceneObject* lastPattern = drawOne(PatternPosition.get());
  // Worked through with the test below: stage 9 passes only this one and gets two patterns, stage
  // 10 passes both and gets three, stage 11 passes only the second and gets two. lastPattern
  // advances only when a copy was made, so the finish line lands on the last real one.
  if (prefkeys::LevelNo.get(0) <= kLongCourseStage)
    if (engine::SceneObject* next = drawOne(afterEnd(lastPattern))) lastPattern = next;
  if (prefkeys::LevelNo.get(0) >= kLongCourseStage)
    if (engine::SceneObject* next = drawOne(afterEnd(lastPattern))) lastPattern = next;
  LastPattern = engine::ObjectRef(lastPattern);
  placeFinishAt(lastPattern);
}

// Each runner draws on its own, so two runners can end up with the same name.
void GameManager::SetNames() {
  for (Enemy* e : engine::world().findAll<Enemy>()) {
    const int i = engine::Random::range(0, int(nameTable().size()) - 1);
    engine::SceneObject* holder = e->object().child(runnerlayout::kLabelHolder);
    // Each step down to the label tolerates a missing object, so a runner with a different layout
    // is logged and skipped while the others still get names.
    engine::SceneObject* label = holder ? holder->child(1) : nullptr;
    engine::Text* text = label ? label->get<engine::Text>() : nullptr;
    if (!text) {
      warnOnce(e->object(), "has no name label (child 2, child 1)");
      continue;
    }
    // The index is drawn from the table's size, not from that of `names`. If `names` holds 10
    // entries and i is 40, the runner is called "BEN" from the table.
    text->text = size_t(i) < names.size() ? names[size_t(i)] : nameTable()[size_t(i)];
  }
}

// Pairs by child order: chased runner i goes to child 0 of block i, so reordering either group in
// the scene changes who starts where.
void GameManager::SetEnemiesPositions() {
  // An unsaved stage reads as 0 and leaves here too, like stages 1 and 2.
  if (prefkeys::LevelNo.get(0) < 3) return;
  auto& w = engine::world();
  engine::SceneObject* chased = w.find("ChasedEnemies");
  engine::SceneObject* blocks = w.find("Blocks");
  if (!chased || !blocks) {
    engine::Log::write("GameManager: \"ChasedEnemies\" or \"Blocks\" is missing; chased runners stay put");
    return;
  }
  for (size_t i = 0; i < chased->childCount(); ++i) {
    engine::SceneObject* runner = chased->child(i);
    engine::SceneObject* block = blocks->child(i);
    engine::SceneObject* marker = block ? block->child(0) : nullptr;
    if (!marker) {
      engine::Log::write("GameManager: no start marker \"Blocks\" child " + std::to_string(i) +
                         " child 0 for chased runner '" + runner->name() + "'; left where it is");
      continue;
    }
    // A marker at height 5 puts its runner at height 3; x and z are taken unchanged.
    runner->setPosition(marker->position() - engine::Vec3(0, kChasedDrop, 0));
    // Activated only after the move, so the runner first appears at its marker. A runner without a
    // marker keeps its active flag as it was.
    runner->setActive(true);
  }
}

// True starts the runners and false freezes them, whatever the name suggests. Freezing only
// disables the components and leaves the Move parameter alone. References whose runner is gone are
// skipped.
void GameManager::OffScripts(bool active) {
  for (auto& e : enemies)
    if (Enemy* en = e.get()) {
      if (active)
        startRunning(*en);
      else
        en->setEnabled(false);
    }
  if (Player* p = player.get()) {
    if (active)
      startRunning(*p);
    else
      p->setEnabled(false);
  }
  // Published after every runner has been switched on, so listeners find the race already running.
  // The freezing call in start() publishes nothing.
  if (active) events::publish(object().world(), engine::GameEvent(events::RaceStarted).with("stage", prefkeys::LevelNo.get(1)));
}

void GameManager::warnOnce(const engine::SceneObject& o, const std::string& what) {
  const std::string line = "GameManager: '" + o.path() + "' " + what;
  // insert().second is true only for a line not seen before. The key is the whole text, so one
  // object can still log two different problems, once each.
  if (warned_.insert(line).second) engine::Log::write(line);
}

// start() schedules SetEnemiesPositions, SetCurrentPostion and ProgressBar by these strings, so a
// changed method name has to be changed in both places.
void GameManager::reflect(engine::TypeBuilder<GameManager>& t) {
  t.field("TotalPlayer", &GameManager::TotalPlayer)
      .field("FinishLine", &GameManager::FinishLine)
      .field("FinishLineBuildings", &GameManager::FinishLineBuildings)
      .field("canvas", &GameManager::canvas)
      .field("GamePanel", &GameManager::GamePanel)
      .field("EndPanel", &GameManager::EndPanel)
      .field("WinPanel", &GameManager::WinPanel)
      .field("LosePanel", &GameManager::LosePanel)
      .field("PatternPosition", &GameManager::PatternPosition)
      .field("Enemies", &GameManager::Enemies)
      .field("ChasedEnemy", &GameManager::ChasedEnemy)
      .field("WinInstantLootButton", &GameManager::WinInstantLootButton)
      .field("WinLootButton", &GameManager::WinLootButton)
      .field("WinChestBox", &GameManager::WinChestBox)
      .field("WinContinueButton", &GameManager::WinContinueButton)
      .field("RatePanel", &GameManager::RatePanel)
      .field("playeButton", &GameManager::playeButton)
      .field("CompleteGame", &GameManager::CompleteGame)
      .field("distance", &GameManager::distance)
      .field("tempdistance", &GameManager::tempdistance)
      .field("PlayerPositiontext", &GameManager::PlayerPositiontext)
      .field("FinatPositionText", &GameManager::FinatPositionText)
      .field("FinalThText", &GameManager::FinalThText)
      .field("FinalPlaceText", &GameManager::FinalPlaceText)
      .field("StageText", &GameManager::StageText)
      .field("CompletepanelStageText", &GameManager::CompletepanelStageText)
      .field("ProgressImage", &GameManager::ProgressImage)
      .field("completeparticle", &GameManager::completeparticle)
      .field("Patterns", &GameManager::Patterns)
      .field("Keys", &GameManager::Keys)
      .field("coinstext", &GameManager::coinstext)
      .field("Playerindex", &GameManager::Playerindex)
      .field("names", &GameManager::names)
      .field("enemies", &GameManager::enemies)
      .field("player", &GameManager::player)
      .field("TotalDistance", &GameManager::TotalDistance)
      .field("pattern", &GameManager::pattern)
      .field("pattern1", &GameManager::pattern1)
      .method("OffScripts", &GameManager::OffScripts)
      .method("CompleteStage", &GameManager::CompleteStage)
      .method("Restart", &GameManager::Restart)
      .method("Skip", &GameManager::Skip)
      .method("SetEnemiesPositions", &GameManager::SetEnemiesPositions)
      .method("SetCurrentPostion", &GameManager::SetCurrentPostion)
      .method("ProgressBar", &GameManager::ProgressBar);
}
}  // namespace game
