// A runner that leaves a roof is drawn in the air once it is below the roof, however it left:
// steered off the side (its edge jump, then the air pose once the jump's clip is over) or carried
// off the far end while unarmed after a slide (no jump at all, so its controller still runs).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "GameTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/HumanoidPose.h"
#include "presentation/Presentation.h"
#include "runner/RunnerModel.h"
#include "scene/yidong.h"

namespace {
using namespace engine;
using nlohmann::json;

const std::string kTemplates = std::string(ROOFTOP_TEST_DIR) + "/../../content/templates/";

// An open roof (no railings) from z 1.5 to 30 with its top at 0, or, with `block`, the roof up to
// z 20 and then a 2.5-high block to climb that ends at z 23; deep fog below; the content's runner.
std::string scene(bool block) {
  auto box = [](const char* name, Vec3 at, Vec3 size, bool trigger = false) {
    json b = {{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}};
    if (trigger) b["isTrigger"] = true;
    return json{{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", {b}}};
  };
  json course = json::array({box("VerticalFog", Vec3(0, -31, 15), Vec3(80, 2, 100), true),
                             {{"name", "Respawns"}, {"tag", "Respawn"}, {"children", {{{"name", "Spawn_0"}, {"position", {0, 1.2, 4}}}}}}});
  if (block) {
    course.push_back(box("Building", Vec3(0, -20, 10.75f), Vec3(9, 40, 18.5f)));
    course.push_back(box("Building_Block", Vec3(0, -18.75f, 21.5f), Vec3(9, 42.5f, 3)));
    // The climbing lip on the block's front edge, as the course pieces have it.
    course.push_back(box("Building_Lip", Vec3(0, 3.15f, 20.15f), Vec3(9, 1.3f, 0.3f), true));
  } else {
    course.push_back(box("Building", Vec3(0, -20, 15.75f), Vec3(9, 40, 28.5f)));
  }
  const json s = {{"include", {kTemplates + "characters.json", kTemplates + "runners.json"}},
                  {"objects", {{{"name", "Course"}, {"children", course}},
                               {{"instance", "PlayerRunner"}, {"name", "Runner"}, {"position", {0, 1, 6}}}}}};
  return s.dump();
}

struct Case {
  const char* what;
  bool steerOff;  // hold the right control from the second half-second on
  bool block;
  float below;    // heights under this (runner centre), past `pastZ`, count as off the roof
  float pastZ;
};

TEST(FallPose, ARunnerOffTheRoofIsShownInTheAir) {
  for (const Case& c : {Case{"steered off the side", true, false, 0, 0},
                        Case{"off a climbed block during the climb's cool-down", false, true, 3.5f, 23.3f}}) {
    SCOPED_TRACE(c.what);
    game::registerAllTypes();
    game::registerPresentation();
    World world;
    world.addSystem(std::make_unique<PhysicsWorld>());
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rooftop_fallpose_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << scene(c.block);
    world.setBuildScenes({file.string()});
    world.loadSceneNow(0);
    std::filesystem::remove(file);
    SceneObject* runner = world.find("Runner");
    ASSERT_NE(runner, nullptr);
    int below = 0;
    for (int f = 0; f < 600 && below < 30; ++f) {
      if (c.steerOff && f >= 30) runner->get<game::yidong>()->rightmove();
      world.frame(1.f / 60);
      SceneObject* model = game::findRunnerModel(*runner);
      Animator* a = model ? model->get<Animator>() : nullptr;
      if (!a) continue;
      if (f == 0) a->setFloat("Move", 2);  // as the race start sets it
      const PoseSet* set = presentation().posesOf(*a);
      ASSERT_NE(set, nullptr);
      const PoseKind k = poseKindFor(*a, *set, -runner->get<Rigidbody>()->velocity().y);
      if (runner->position().y < c.below && runner->position().z > c.pastZ) {
        ++below;
        // The edge jump's own clip may still be playing; after it, and for a runner that never
        // jumped, the air pose.
        const bool jumping = k == PoseKind::Jump && a->stateTime() < 0.95f;  // 0.9, seen a frame late
        EXPECT_TRUE(k == PoseKind::Air || jumping) << "frame " << f << ": pose " << int(k) << ", state "
                                                   << a->state() << " for " << a->stateTime() << " s, y "
                                                   << runner->position().y;
      }
    }
    EXPECT_GE(below, 30) << "the runner never fell below the roof";
  }
}
}  // namespace
