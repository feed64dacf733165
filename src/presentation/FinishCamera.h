#pragma once
// The finish moment's camera. At the stage end the race controller switches the rig's follow
// off, moves the rig beside the runner and switches the rig's animation controller on; from then
// on this component glides the rig's camera, in unscaled time (the game clock is stopped), round
// the runner to a view from past the line: the runner faces the player under the finish arch, the
// course run behind, the win effect falling around. The default view keeps the whole runner and
// its markers in the free space of the end panels, left of the keys and above the buttons, in
// landscape and on phones held upright. What would clutter the view behind the panels' texts
// (the finish arch, seen from behind) leaves it as the glide begins.
#include <vector>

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
  /// Where the camera ends, from the runner (world axes): past the line, to one side, level with
  /// a point above its head. Runners that finished earlier stand farther on, behind the camera.
  engine::Vec3 offset{-2.03f, 1.78f, 6.5f};
  /// The point looked at, from the runner: back along the course, a little down.
  engine::Vec3 lookOffset{-2.03f, 1.44f, -1.5f};
  /// The camera's portrait tilt (degrees, gfx Camera) at the end of the glide: upright, the end
  /// panel's texts and its hint leave the runner a narrower band than in landscape; this tilt
  /// keeps it, head to feet, between them and the buttons.
  float portraitTilt = 2.2f;
  /// Objects hidden when the finish moment begins.
  std::vector<engine::ObjectRef> hideAtFinish;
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
  float fromTilt_ = 0;
};
}  // namespace game
