// A packed crowd racing the real race scene: every ray the runners cast is also cast by the plain
// broadphase walk, and the two must name the same object at the same distance, bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RaceDriver.h"
#include "platform/physics/RayTableStats.h"
#include "platform/ui/Widgets.h"

namespace {
namespace fs = std::filesystem;

// The race scene with AI runners added in rows of twenty, 0.6 apart (their capsules overlap:
// runners pass through each other), as the crowd benchmark lays them out.
std::string crowdScene(int enemies) {
  std::ifstream in(std::string(ROOFTOP_CONTENT_DIR) + "/scenes/race.json");
  nlohmann::json s = nlohmann::json::parse(in);
  for (auto& o : s["objects"]) {
    if (o.value("name", "") != "Enemies") continue;
    auto& kids = o["children"];
    const nlohmann::json proto = kids[0];
    for (int i = int(kids.size()); i < enemies; ++i) {
      nlohmann::json e = proto;
      e["name"] = "Enemy" + std::to_string(i + 1);
      e["position"] = {-5.7 + 0.6 * (i % 20), 1, -14 - 1.2 * (i / 20)};
      kids.push_back(e);
    }
  }
  if (s.contains("include"))
    for (auto& inc : s["include"]) inc = (fs::path(ROOFTOP_CONTENT_DIR) / "scenes" / inc.get<std::string>()).string();
  const std::string path = (fs::temp_directory_path() / "rooftop-crowd-ray-test.json").string();
  std::ofstream(path) << s.dump();
  return path;
}

struct CrossCheck {
  CrossCheck() { engine::physics::setRayCrossCheck(true); }
  ~CrossCheck() { engine::physics::setRayCrossCheck(false); }
};

TEST(CrowdRayTest, TableAndWalkAgreeOnEveryRayOfAPackedRace) {
  reliability::GameHarness game(5, "", crowdScene(150));
  engine::World& w = game.world();
  engine::prefs().setInt("LevelNo", 10);
  w.loadSceneNow(0);
  for (int i = 0; i < 3; ++i) game.frame();
  w.findPath("Canvas/GamePanel/PlayButton")->get<engine::Button>()->click();
  CrossCheck on;
  const engine::physics::RayTableStats before = engine::physics::rayTableStats();
  for (int i = 0; i < 60 * 8; ++i) game.frame();  // eight seconds: the pack piles up and spreads
  const engine::physics::RayTableStats& now = engine::physics::rayTableStats();
  const uint64_t casts = now.casts - before.casts, checked = now.checked - before.checked;
  EXPECT_EQ(now.mismatches - before.mismatches, 0u) << checked << " rays compared";
  // The table must actually have taken the rays, or the comparison proves nothing.
  EXPECT_GT(checked, casts / 2) << casts << " rays cast";
}
}  // namespace
