// Whole races in the real scene with an idle player (the play control pressed, no sideways input):
// each stage runs from scene load to the stage end with the win or lose panel shown, no runner
// falls through the world, stages 1 and 2 are always won, and an idle player still wins stage 3 in
// a fair share of runs (the prizes off the centre line and the hot lanes make steering what wins
// it for sure; `rooftop balance` measures both players).
#include <gtest/gtest.h>

#include "ContentWorld.h"
#include "platform/core/SceneObject.h"
#include "racers/Enemy.h"

namespace contenttest {
namespace {

struct Outcome {
  bool ended = false;
  bool won = false;
  int place = 0;
  float seconds = 0;
};

/// Every runner root of the race scene (active or not; AI runners keep their object after the finish).
std::vector<engine::SceneObject*> runners(ContentWorld& w) {
  std::vector<engine::SceneObject*> out{w.find("Player")};
  for (const char* group : {"Enemies", "ChasedEnemies"})
    if (engine::SceneObject* g = w.find(group))
      for (size_t i = 0; i < g->childCount(); ++i) out.push_back(g->child(i));
  return out;
}

Outcome race(int stage, uint64_t seed, float limit) {
  ContentWorld w(seed);
  if (stage > 1) engine::prefs().setInt("LevelNo", stage);
  w.load(raceScene());
  Outcome o;
  float t = 0;
  bool pressed = false;
  while (t < limit) {
    w.frame();
    t += kFrame;
    if (!pressed && t >= 0.5f) {
      EXPECT_TRUE(w.press("Canvas/GamePanel/PlayButton"));
      pressed = true;
    }
    for (engine::SceneObject* r : runners(w))
      if (r && r->activeInHierarchy())
        EXPECT_GT(r->position().y, -45) << "stage " << stage << " seed " << seed << ": " << r->path()
                                        << " fell through the world at t " << t;
    if (w.active("Canvas/EndPanel")) {
      o.ended = true;
      o.seconds = t - 0.5f;
      break;
    }
  }
  if (!o.ended) return o;
  const bool win = w.active("Canvas/EndPanel/WinPanel"), lose = w.active("Canvas/EndPanel/LosePanel");
  EXPECT_NE(win, lose) << "exactly one of the win and lose panels shows";
  o.won = win;
  o.place = w.world().findFirst<game::GameManager>()->Playerindex;
  return o;
}

class Stage : public ::testing::TestWithParam<int> {};

TEST_P(Stage, RunsFromLoadToTheStageEndWithAPanelInEverySeed) {
  const int stage = GetParam();
  int wins = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    const Outcome o = race(stage, seed, stage == 10 ? 110 : 90);
    ASSERT_TRUE(o.ended) << "stage " << stage << " seed " << seed << ": no stage end";
    wins += o.won;
    if (stage <= 2) EXPECT_TRUE(o.won) << "stage " << stage << " seed " << seed << ": place " << o.place;
  }
  if (stage == 3) EXPECT_GE(wins, 6) << "the idle player wins stage 3 in a fair share of runs";
}

INSTANTIATE_TEST_SUITE_P(Content, Stage, ::testing::Values(1, 2, 3, 10, 50, 100),
                         [](const ::testing::TestParamInfo<int>& i) { return "Stage" + std::to_string(i.param); });
}  // namespace
}  // namespace contenttest
