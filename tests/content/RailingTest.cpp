// Holding a steering key presses the runner against its roof's railing every frame (the sideways
// mover shifts it whatever is in the way). The railings hold it there: along a roof, and over a
// gap, where the unseen railing across it keeps the runner from coming down beside the next roof.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentWorld.h"
#include "platform/core/SceneObject.h"
#include "prefkeys/GameEvents.h"
#include "scene/yidong.h"

namespace contenttest {
namespace {

struct HoldCase {
  const char* what;
  float fromZ;  // the key is held from here on
  bool right;
};

TEST(Railing, HoldingAKeyNeverTakesTheRunnerOffItsLane) {
  // Stage 1: a roof from z 1.5 to 40 (lane half-width 4.5), a 3-unit gap, a roof to 72.
  PieceScene scene("Stage1_Course", "PlayerRunner");
  for (const HoldCase& c : {HoldCase{"along the first roof", 6, false}, HoldCase{"along the first roof", 6, true},
                            HoldCase{"over the gap", 30, false}, HoldCase{"over the gap", 30, true}}) {
    SCOPED_TRACE(std::string(c.what) + (c.right ? ", right" : ", left"));
    ContentWorld w(1);
    w.load(scene.path());
    float t = 0, widest = 0;
    while (t < 12 && w.find("Runner")->position().z < 50) {
      engine::SceneObject* r = w.find("Runner");
      ASSERT_NE(r, nullptr);
      if (r->position().z >= c.fromZ) {
        auto* mover = r->get<game::yidong>();
        c.right ? mover->rightmove() : mover->leftmove();
      }
      w.frame();
      t += kFrame;
      widest = std::max(widest, std::fabs(r->position().x));
    }
    int respawns = 0;
    for (const engine::GameEvent& e : w.world().events().recorded()) respawns += e.name == game::events::RunnerRespawned;
    EXPECT_EQ(respawns, 0) << "the runner left its lane and fell";
    EXPECT_LT(widest, 4.5f + 0.4f) << "the runner got into the railing";
    EXPECT_GT(w.find("Runner")->position().z, 43.f) << "the runner should have crossed the gap";
  }
}
}  // namespace
}  // namespace contenttest
