// Which humanoid pose each state of the runner and shop-figure controllers stands for. Both rigs
// share one bone naming; states not listed fall back to the runner's flags and speed.
#include "platform/gfx/Presentation.h"
#include "presentation/Presentation.h"
#include "runner/CourseVocabulary.h"

namespace game {
void registerRunnerPoses(engine::Presentation& p) {
  using engine::PoseKind;
  engine::PoseSet s;
  s.bonePrefix = "mixamorig:";
  s.states = {{"Idle", PoseKind::Idle},         {"Run", PoseKind::Run},           {"Jump", PoseKind::Jump},
              {"JumpOver", PoseKind::Over},     {"Climb", PoseKind::Climb},       {"WallRunL", PoseKind::WallRunLeft},
              {"WallRunR", PoseKind::WallRunRight}, {"Air", PoseKind::Air},       {"PreviewSkin", PoseKind::Wave},
              {"PreviewTrail", PoseKind::ShowWrists}};
  s.flags = {{anim::Climb, PoseKind::Climb},
             {anim::WallRunL, PoseKind::WallRunLeft},
             {anim::WallRunR, PoseKind::WallRunRight},
             {anim::OnAir, PoseKind::Air}};
  s.speed = anim::Move;
  s.jumpVariant = anim::JumpFloat;
  s.overVariant = anim::JumpOverFloat;
  // A runner that leaves a roof without a jump (unarmed after a slide, a vault or a gate, or in
  // the second after a climb, whose exit also clears "On Air") keeps its running state: once its
  // body drops faster than running ever makes it, it is shown falling.
  s.fallSpeed = 3;
  s.fallsFrom = {PoseKind::Idle, PoseKind::Run, PoseKind::Over};
  // Every controller whose model has this rig (runners, shop figures) poses alike.
  p.setPoses("", std::move(s));
}
}  // namespace game
