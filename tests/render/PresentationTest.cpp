// The presentation components: the finish camera and the pop-in run on unscaled time, so they
// play while the game clock stands still at the stage end.
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/gfx/Visuals.h"
#include "presentation/FinishCamera.h"
#include "presentation/PopIn.h"
#include "scene/CameraFollow.h"

namespace {
using namespace engine;

const char* kRig = R"({"objects": [
  {"name": "Runner", "position": [3, 10, 200]},
  {"name": "Rig", "position": [0, 4, 190], "components": [
    {"type": "CameraFollow", "target": "Runner", "offset": [0, 3.5, -7.5]},
    {"type": "Animator", "enabled": false, "controller": "camera_end"},
    {"type": "FinishCamera", "camera": "Rig/Cam", "target": "Runner", "offset": [1, 2, 5], "lookOffset": [0, 0.6, 0], "seconds": 1,
     "portraitTilt": 2, "hideAtFinish": ["Arch"]}],
   "children": [{"name": "Cam", "rotation": [14, 0, 0], "components": [{"type": "Camera", "portraitTilt": 8}]}]},
  {"name": "Arch", "position": [3, 10, 200.5]}]})";

TEST(FinishCamera, FacesTheRunnerWhileTheClockStandsStill) {
  game::registerAllTypes();
  World world;
  SceneLoader(world).loadSceneJson(kRig, "rig.json");
  world.frame(0.02f);
  SceneObject* rig = world.find("Rig");
  SceneObject* cam = world.findPath("Rig/Cam");
  const Vec3 before = cam->position();
  world.frame(0.02f);  // racing: the finish camera leaves the camera alone
  EXPECT_FALSE(rig->get<game::FinishCamera>()->active());
  SceneObject* arch = world.find("Arch");
  ASSERT_NE(arch, nullptr);
  EXPECT_TRUE(arch->activeSelf());
  // The stage end as the race controller does it: follow off, rig moved, animator on, clock stopped.
  rig->get<game::CameraFollow>()->setEnabled(false);
  rig->setPosition(Vec3(4.7f, 6, rig->position().z));
  rig->get<Animator>()->setEnabled(true);
  world.clock().setTimeScale(0);
  world.frame(0.1f);
  EXPECT_TRUE(rig->get<game::FinishCamera>()->active());
  EXPECT_NE(cam->position(), before);  // on its way after one frame
  EXPECT_FALSE(arch->activeSelf()) << "what would clutter the finish view leaves it";
  const float tilt = cam->get<Camera>()->portraitTilt;
  EXPECT_TRUE(tilt < 8 && tilt > 2) << tilt << ": the race view's tilt eases to the finish view's";
  for (int i = 0; i < 20; ++i) world.frame(0.1f);
  EXPECT_FLOAT_EQ(cam->get<Camera>()->portraitTilt, 2);
  const Vec3 runner = world.find("Runner")->position();
  EXPECT_LT(glm::length(cam->position() - (runner + Vec3(1, 2, 5))), 1e-3f);
  const Vec3 forward = cam->rotation() * Vec3(0, 0, 1);
  const Vec3 toRunner = glm::normalize(runner + Vec3(0, 0.6f, 0) - cam->position());
  EXPECT_GT(glm::dot(forward, toRunner), 0.999f);
  // A runner drawn on the ground below it (caught in the air) is framed where it is drawn.
  world.find("Runner")->add<PoseHold>().offset = Vec3(0, -3, 0);
  world.frame(0.1f);
  EXPECT_LT(glm::length(cam->position() - (runner + Vec3(1, -1, 5))), 1e-3f);
}

TEST(PopIn, GrowsOvershootsAndSettlesAtOne) {
  game::PopIn p;
  p.delay = 0.3f;
  p.seconds = 0.5f;
  p.from = 0.2f;
  EXPECT_FLOAT_EQ(p.scaleAt(0), 0.2f);
  EXPECT_FLOAT_EQ(p.scaleAt(0.3f), 0.2f);  // waits out its delay
  EXPECT_NEAR(p.scaleAt(0.8f), 1, 1e-5f);
  EXPECT_NEAR(p.scaleAt(5), 1, 1e-5f);
  float peak = 0;
  for (float t = 0.3f; t < 0.8f; t += 0.01f) peak = std::max(peak, p.scaleAt(t));
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(peak, 1.3f);
}
}  // namespace
