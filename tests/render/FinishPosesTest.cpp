// How runners are shown once they are done: a finished AI runner at rest celebrates during the
// race; at the stage end everyone stands (the player celebrating its win), drawn on the ground
// below when caught in the air, and one falling over open air keeps its own pose.
#include <gtest/gtest.h>

#include "platform/gfx/Visuals.h"
#include "presentation/FinishPoses.h"
#include "support/TestWorld.h"

namespace {
using engine::PoseHold;
using engine::SceneObject;
using engine::Vec3;

// A body with a model (an animator at its feet, a unit below the capsule's centre).
nlohmann::json runner(const std::string& name, Vec3 at, bool racing) {
  nlohmann::json comps = {{{"type", "Rigidbody"}}, {{"type", "CapsuleCollider"}, {"height", 2}, {"radius", 0.4}}};
  if (racing) comps.push_back({{"type", "Enemy"}, {"enabled", false}});
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components", comps},
          {"children", {{{"name", "Model"}, {"position", {0, -1, 0}}, {"components", {{{"type", "Animator"}}}}}}}};
}

TEST(FinishPoses, DoneRunnersCelebrateAndEveryoneStandsAtTheStageEnd) {
  testsupport::TestWorld tw;
  tw.roof(-20, 10);   // the course, its top at y = 0 ...
  tw.roof(12, 40);    // ... a gap, then the roof past the finish
  tw.fog(-30, -500, 500);
  tw.loadScene({{"objects",
                 {runner("Player", Vec3(-1, 1.3f, 11), false),  // crossed the line mid-jump over the gap
                  {{"name", "Field"},
                   {"children",
                    {runner("Done", Vec3(0, 1, 20), false),         // finished, at rest past the line
                     runner("Jumping", Vec3(1, 5, 0), true),        // racing, four units up over the roof
                     runner("OverVoid", Vec3(200, 5, 0), true)}}},  // racing, nothing below but fog
                  {{"name", "Canvas"},
                   {"children", {{{"name", "EndPanel"}, {"active", false}, {"children", {{{"name", "WinPanel"}}}}}}}},
                  {{"name", "Poses"},
                   {"components",
                    {{{"type", "FinishPoses"}, {"player", "Player"}, {"fields", {"Field"}},
                      {"endPanel", "Canvas/EndPanel"}, {"winPanel", "Canvas/EndPanel/WinPanel"}}}}}}}});
  SceneObject* body = tw.world().find("Player");
  ASSERT_NE(body, nullptr);
  tw.world().clock().setTimeScale(0);  // bodies stand still: only what is drawn changes
  tw.begin();
  tw.world().frame(0.1f);

  auto holdOf = [&](const std::string& path) { return tw.world().findPath(path)->get<PoseHold>(); };
  ASSERT_NE(holdOf("Field/Done"), nullptr) << "a finished runner at rest celebrates";
  EXPECT_EQ(holdOf("Field/Done")->pose, "Wave");
  EXPECT_EQ(holdOf("Field/Jumping"), nullptr) << "the race is on: racing runners pose as they run";
  EXPECT_EQ(holdOf("Player"), nullptr);

  tw.world().findPath("Canvas/EndPanel")->setActive(true);  // the stage ends in a win
  tw.world().frame(0.1f);
  struct Case {
    const char* path;
    const char* pose;  // nullptr: no hold
    float drop;
  };
  for (const Case& c : {Case{"Player", "Wave", 0.3f}, Case{"Field/Done", "Wave", 0},
                        Case{"Field/Jumping", "Idle", 4}, Case{"Field/OverVoid", nullptr, 0}}) {
    SCOPED_TRACE(c.path);
    const PoseHold* h = holdOf(c.path);
    if (!c.pose) {
      EXPECT_EQ(h, nullptr) << "falling over open air: its own pose";
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pose, c.pose);
    EXPECT_NEAR(h->offset.y, -c.drop, 0.02f);
  }
  // The held poses play on in unscaled time while the clock stands still.
  const float t = holdOf("Field/Jumping")->time;
  tw.world().frame(0.1f);
  EXPECT_NEAR(holdOf("Field/Jumping")->time, t + 0.1f, 1e-4f);
  EXPECT_NEAR(body->position().y, 1.3f, 1e-5f) << "the body itself is untouched";
}
}  // namespace
