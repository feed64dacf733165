#pragma once
// The steering bot: plays as a person does, holding the left or right key (the scene's left and
// right controls) and looking only at the course ahead of its runner. It heads for boost pads,
// speed gates and narrow obstacles, and keeps off holes, open edges and kill zones.
#include "BalanceCourse.h"

namespace game {

class SteeringBot {
 public:
  /// `view`: the course as it stands (read once the course is built).
  explicit SteeringBot(CourseView view) : view_(std::move(view)) {}
  /// Decides for this frame from the runner's position: -1 hold left, +1 hold right, 0 none.
  int decide(const engine::Vec3& runner, float frameSeconds);
  /// The lane the bot last aimed for.
  float aim() const { return aim_; }

 private:
  float score(float x, const engine::Vec3& p) const;
  CourseView view_;
  float lastZ_ = 0;
  float speed_ = 8;  // forward speed estimate, units/s
  bool started_ = false;
  float aim_ = 0;
};

/// Holds or releases the left and right keys for a steering decision.
void holdSteer(int dir);
}  // namespace game
