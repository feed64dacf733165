#pragma once
// A UI element that pops in when it first shows: from a small scale it overshoots and settles at
// 1 over `seconds` of unscaled time, after `delay`. Used for the end panel's title and place,
// which appear while the game clock is stopped.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class PopIn : public engine::Component {
 public:
  float delay = 0;
  float seconds = 0.5f;
  /// Scale at the start (0..1).
  float from = 0.2f;

  /// The scale `t` unscaled seconds after the element first showed.
  float scaleAt(float t) const;
  void start() override;
  void update() override;
  static void reflect(engine::TypeBuilder<PopIn>& t);

 private:
  float t_ = 0;
};
}  // namespace game
