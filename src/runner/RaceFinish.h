#pragma once
// The finish line as runners see it. Runners come before the race controller in the include
// order, so the controller implements this and the runners reach it through it.
namespace game {

class RaceFinish {
 public:
  /// AI runners that have crossed the finish in the current race (lives for the process; the
  /// race controller's `PositionsLost`).
  static int PositionsLost;
  /// The player's runner crossed the finish: the stage ends.
  virtual void CompleteStage() = 0;

 protected:
  ~RaceFinish() = default;
};
}  // namespace game
