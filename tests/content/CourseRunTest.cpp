// Every course piece of the race scene, run alone with the player's runner and with an AI runner,
// is crossed from its start to "END" by the runner on its own, in each of 20 seeded runs, within
// a time limit, and the runner never drops below the fog that catches it.
#include <gtest/gtest.h>

#include "ContentWorld.h"
#include "platform/core/SceneObject.h"

namespace contenttest {
namespace {

struct PieceCase {
  std::string pattern;
  std::string runner;  // runner template
  float limit;         // seconds of game time
};

std::vector<PieceCase> cases() {
  std::vector<PieceCase> out;
  for (const std::string& p : scenePatterns()) {
    out.push_back({p, "PlayerRunner", 45});
    out.push_back({p, "AIRunner", 55});  // stage 0 strength, the weakest an AI runner gets
  }
  return out;
}

class CoursePiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(CoursePiece, CrossedFromStartToEndInEverySeededRun) {
  const PieceCase& c = GetParam();
  const Vec3 end = patternEnd(c.pattern);
  PieceScene scene(c.pattern, c.runner);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    ContentWorld w(seed);
    w.load(scene.path());
    float t = 0, reached = -1, lowest = 1e9f;
    while (t < c.limit) {
      w.frame();
      t += kFrame;
      engine::SceneObject* r = w.find("Runner");
      ASSERT_NE(r, nullptr);
      const Vec3 p = r->position();
      lowest = std::min(lowest, p.y);
      ASSERT_GT(p.y, -12) << c.pattern << " seed " << seed << ": fell through the fog at t " << t << " z " << p.z;
      if (p.z >= end.z - 0.5f) {
        reached = t;
        break;
      }
    }
    EXPECT_GE(reached, 0) << c.pattern << " with " << c.runner << ", seed " << seed << ": END not reached in "
                          << c.limit << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Content, CoursePiece, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<PieceCase>& i) {
                           return i.param.pattern + "_" + i.param.runner;
                         });
}  // namespace
}  // namespace contenttest
