// After a respawn the camera rig is cut to its place behind the runner on the spawn point, rather
// than sweeping up from where it watched the fall; only for the runner it follows, and only while
// its follow is on.
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "prefkeys/GameEvents.h"
#include "scene/CameraFollow.h"

namespace {
using namespace engine;

const char* kRig = R"({"objects": [
  {"name": "Player", "position": [6, -5.5, 14]},
  {"name": "Other", "position": [0, 1.2, 40]},
  {"name": "Rig", "position": [5.8, -1.8, 6], "components": [
    {"type": "CameraFollow", "target": "Player", "offset": [0, 3.5, -7.5]},
    {"type": "RespawnCamera"}]}]})";

struct Case {
  const char* what;
  const char* runner;  // the event's runner
  bool followOn;
  bool cut;
};

TEST(RespawnCamera, CutsToTheFollowedRunnerOnItsSpawnPoint) {
  game::registerAllTypes();
  for (const Case& c : {Case{"the followed runner", "Player", true, true},
                        Case{"another runner", "Other", true, false},
                        Case{"follow switched off (the finish moment)", "Player", false, false}}) {
    SCOPED_TRACE(c.what);
    World world;
    SceneLoader(world).loadSceneJson(kRig, "rig.json");
    world.frame(1.f / 60);
    SceneObject* rig = world.find("Rig");
    SceneObject* player = world.find("Player");
    rig->get<game::CameraFollow>()->setEnabled(c.followOn);
    const Vec3 before = rig->position();
    // The respawn as the runner makes it: moved onto the spawn point, then the event.
    const Vec3 spawn(0, 1.2f, 10);
    world.find(c.runner)->setPosition(c.runner == std::string("Player") ? spawn : Vec3(0, 1.2f, 40));
    game::events::publish(world, GameEvent(game::events::RunnerRespawned).with("runner", std::string(c.runner)));
    if (c.cut) EXPECT_LT(glm::length(rig->position() - (spawn + Vec3(0, 3.5f, -7.5f))), 1e-4f);
    else EXPECT_EQ(rig->position(), before);
    world.frame(1.f / 60);
    const Vec3 desired = player->position() + Vec3(0, 3.5f, -7.5f);
    if (c.cut) EXPECT_LT(glm::length(rig->position() - desired), 1e-4f) << "the follow goes on from there";
  }
}
}  // namespace
