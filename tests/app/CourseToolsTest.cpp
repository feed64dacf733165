// The course tools' rules on small hand-made courses: spawn coverage of hot lanes (a runner put
// back by a kill zone must land behind where it was caught) and the steering bot's respect for a
// kill band beside it.
#include <gtest/gtest.h>

#include "../../app/BalanceBot.h"
#include "../../app/ValidateRules.h"

namespace {
using engine::Vec3;
using game::CourseBox;
using game::CourseView;
using game::Feature;

CourseBox box(Feature k, Vec3 lo, Vec3 hi, int killSide = 0) {
  CourseBox b;
  b.kind = k;
  b.lo = lo;
  b.hi = hi;
  b.killSide = killSide;
  return b;
}

// One railed roof 100 long, the fog below it, and a hot lane down the middle from z 40 to 44:
// a child of "Left" on the lane's +X side and one of "Right" on its -X side.
CourseView laneCourse(const std::vector<Vec3>& spawns) {
  CourseView v;
  v.boxes.push_back(box(Feature::Roof, {-4.5f, -40, 0}, {4.5f, 0, 100}));
  v.boxes.push_back(box(Feature::Barrier, {-4.8f, 0, 0}, {-4.5f, 2.4f, 100}));
  v.boxes.push_back(box(Feature::Barrier, {4.5f, 0, 0}, {4.8f, 2.4f, 100}));
  v.boxes.push_back(box(Feature::Fog, {-40, -8, -20}, {40, -6, 120}));
  v.boxes.push_back(box(Feature::Kill, {0.9f, 0, 40}, {1.2f, 3, 44}, 1));
  v.boxes.push_back(box(Feature::Kill, {-1.2f, 0, 40}, {-0.9f, 3, 44}, -1));
  for (const Vec3& s : spawns) v.spawns.push_back({s, true, true});
  return v;
}

TEST(SpawnCoverage, AHotLanePutsThePlayerBackBehindOrIsReported) {
  struct Case {
    const char* what;
    std::vector<Vec3> spawns;
    bool reported;
  } cases[] = {
      {"its spawn point 20 before it, one aside, the next far on", {{0, 1.2f, 10}, {-1.4f, 1.2f, 20}, {0, 1.2f, 90}}, false},
      {"a spawn point just past the lane is nearer than the one behind", {{-1.4f, 1.2f, 20}, {0, 1.2f, 50}, {0, 1.2f, 90}}, true},
      {"only a spawn point ahead of the lane", {{0, 1.2f, 60}, {0, 1.2f, 90}}, true},
  };
  for (const Case& c : cases) {
    const auto found = game::checkSpawnCoverage(laneCourse(c.spawns), 101.5f, {}, nullptr);
    bool lane = false;
    for (const auto& f : found)
      if (f.who == "player" && f.edge.z >= 40 && f.edge.z <= 44) {
        lane = true;
        EXPECT_GT(f.spawn.z, f.edge.z) << c.what;
      }
    EXPECT_EQ(lane, c.reported) << c.what;
  }
}

TEST(SteeringBot, NeverCrossesAKillBandBesideItForAPrize) {
  // A pad on the far side of the hot lane, while the runner is alongside the lane: it waits for
  // the lane's end. With no lane it heads straight for the pad.
  for (bool lane : {true, false}) {
    CourseView v = laneCourse({});
    v.boxes[4].hi.z = v.boxes[5].hi.z = 70;
    if (!lane) v.boxes.resize(4);
    v.boxes.push_back(box(Feature::Pad, {-4, 0.2f, 56}, {-2, 3, 56.4f}));
    game::SteeringBot bot(v);
    const int dir = bot.decide({2.0f, 1, 42}, 1 / 60.f);
    if (lane)
      EXPECT_NE(dir, -1) << "steered left across the hot lane";
    else
      EXPECT_EQ(dir, -1) << "did not steer for the pad";
  }
}

TEST(SteeringBot, KeepsOutOfTheBandAKillStripCatchesFromItsOwnSide) {
  // A child of "Left" catches a runner within 1 on its -X side; beyond its +X face is safe. A
  // runner just left of such a strip steers away from it, one just right of it stays put.
  CourseView v = laneCourse({});
  v.boxes.resize(4);
  v.boxes.push_back(box(Feature::Kill, {0.9f, 0, 30}, {1.2f, 3, 80}, 1));
  game::SteeringBot left(v), right(v);
  EXPECT_EQ(left.decide({0.4f, 1, 40}, 1 / 60.f), -1);
  EXPECT_EQ(right.decide({2.4f, 1, 40}, 1 / 60.f), 0);
}
}  // namespace
