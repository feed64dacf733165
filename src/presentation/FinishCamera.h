#pragma once
// The finish moment's camera. At the stage end the race controller switches the rig's follow
// off, moves the rig beside the runner and switches the rig's animation controller on; from then
// on this component glides the rig's camera, in unscaled time (the game clock is stopped), to a
// view from behind and beside the runner, looking past it at the finish arch and the win effect
// above it (looking back along the course would show the walls of the roofs just run).
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace game {
class FinishCamera : public engine::Component {
 public:
  /// The camera moved (a child of this rig).
  engine::ObjectRef camera;
  /// The runner framed.
  engine::ObjectRef target;
  /// Where the camera ends, from the runner (world axes).
  engine::Vec3 offset{2.0f, 2.2f, -4.0f};
  /// The point looked at, from the runner.
  engine::Vec3 lookOffset{0, 1.4f, 3.0f};
  /// Seconds of the glide (unscaled).
  float seconds = 1.2f;

  /// True once the finish moment has begun.
  bool active() const { return started_; }
  void update() override;
  static void reflect(engine::TypeBuilder<FinishCamera>& t);

 private:
  bool started_ = false;
  float t_ = 0;
  engine::Vec3 fromPos_{0};
  engine::Quat fromRot_{1, 0, 0, 0};
};
}  // namespace game
