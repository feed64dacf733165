#pragma once
// The scene's race controller: builds the course for the current stage, names and places the
// AI runners, freezes and starts every runner, keeps the live standings and the progress bar,
// and ends the stage with the win or lose panel.
//
// Lifecycle: setup (start) runs once per scene load; every new race is a reload of scene 0.
// Only the static fields carry over between loads (they live for the whole process).
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "runner/RaceFinish.h"

namespace engine {
class Text;
class Image;
class ParticleEffect;
}  // namespace engine

namespace game {
class Player;
class Enemy;

class GameManager : public engine::Component, public RaceFinish {
 public:
  /// Runners of the last standings refresh: the AI runners, then the player's runner.
  std::vector<engine::ObjectRef> TotalPlayer;
  engine::ObjectRef FinishLine;
  engine::ObjectRef FinishLineBuildings;
  engine::ObjectRef canvas;
  engine::ObjectRef GamePanel;
  engine::ObjectRef EndPanel;
  engine::ObjectRef WinPanel;
  engine::ObjectRef LosePanel;
  /// Anchor under which the first pattern of the course is placed.
  engine::ObjectRef PatternPosition;
  /// Group of AI runners; hidden on stages 1 and 2.
  engine::ObjectRef Enemies;
  /// The chased runners' group; hidden on stages 1 and 2.
  engine::ObjectRef ChasedEnemy;
  engine::ObjectRef WinInstantLootButton;
  engine::ObjectRef WinLootButton;
  engine::ObjectRef WinChestBox;
  engine::ObjectRef WinContinueButton;
  engine::ObjectRef RatePanel;
  engine::ObjectRef playeButton;
  engine::ObjectRef CompleteGame;
  /// Distances to the finish (units), sorted nearest first.
  std::vector<float> distance;
  /// Distances to the finish in `TotalPlayer` order.
  std::vector<float> tempdistance;
  engine::CompRef<engine::Text> PlayerPositiontext;
  engine::CompRef<engine::Text> FinatPositionText;
  engine::CompRef<engine::Text> FinalThText;
  engine::CompRef<engine::Text> FinalPlaceText;
  engine::CompRef<engine::Text> StageText;
  engine::CompRef<engine::Text> CompletepanelStageText;
  engine::CompRef<engine::Image> ProgressImage;
  // `PositionsLost`, the AI runners that have crossed the finish in the current race, is held
  // by RaceFinish so that the runners can count themselves in.
  engine::CompRef<engine::ParticleEffect> completeparticle;
  /// Course pieces: 0 is stage 1's course, 1 stage 2's, 2 and up the pool for later stages.
  std::vector<engine::TemplateRef> Patterns;
  /// The three key icons of the win panel.
  std::vector<engine::ObjectRef> Keys;
  /// Last pattern of the most recent freshly drawn course (a stale handle after a reload).
  static engine::ObjectRef LastPattern;
  /// True after a lost race: the next course build repeats `patternNum`.
  static bool LostLevel;
  engine::CompRef<engine::Text> coinstext;
  /// The player's current place, 1 being first.
  int Playerindex = 1;
  /// The AI runners' name table.
  std::vector<std::string> names;
  /// The AI runners present at setup; switched by `OffScripts`.
  std::vector<engine::CompRef<Enemy>> enemies;
  engine::CompRef<Player> player;
  /// Horizontal distance from the player's runner to the finish at setup (units).
  float TotalDistance = 0;
  /// Template indices of the last freshly drawn course, in course order (lives for the process).
  static std::vector<int> patternNum;
  /// While a course is repeated: the pattern placed last.
  engine::ObjectRef pattern;
  /// The first pattern of a repeated course.
  engine::ObjectRef pattern1;

  GameManager();

  /// The runners' switch: false freezes every runner present at setup, true starts the race.
  /// Bound to the play control in the scene.
  void OffScripts(bool active);
  /// The player's runner reached the finish: fixes the place, stops the clock and shows the
  /// win or lose panel. Only the first call of a race counts.
  void CompleteStage() override;
  /// Loads scene 0 again (the next race).
  void Restart();
  /// Not wired: does nothing.
  void Skip();
  /// Outcome of a rewarded skip (no caller): a completed one advances the stage and reloads.
  void SkipMethod(bool completed, const std::string& advertiser);

  /// The fixed name table, 66 entries.
  static const std::array<const char*, 66>& nameTable();

  void start() override;
  static void reflect(engine::TypeBuilder<GameManager>& t);

 private:
  void SetPattrens();
  void SetNames();
  void SetEnemiesPositions();
  void SetCurrentPostion();
  void ProgressBar();

  /// Copies Patterns[index] under `parent`; nullptr (with a log line) when it cannot.
  engine::SceneObject* placePattern(int index, engine::SceneObject* parent);
  /// Moves the finish line and its scenery to the "END" marker of `pat`.
  void placeFinishAt(engine::SceneObject* pat);
  void drawCourse();
  void repeatCourse();
  void moveCameraRig();
  void showKeys(int held, int unlocking);
  void warnOnce(const engine::SceneObject& o, const std::string& what);

  bool stageEnded_ = false;
  std::set<std::string> warned_;
};
}  // namespace game
