#include "ValidateFalls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "BalanceBot.h"
#include "BalanceCourse.h"
#include "BalanceRace.h"
#include "BalanceWorkers.h"
#include "GameApp.h"
#include "platform/core/SceneObject.h"
#include "prefkeys/GameEvents.h"

namespace game {
namespace {
constexpr float kFrame = 1.f / 60;
constexpr float kLimit = 60;     // seconds a run may take to END
constexpr float kGiveUp = 4;     // seconds of holding a key without a fall: railings keep it on
constexpr int kLetGoEarly = 6;   // the staying run lets go this many frames before the runner left
constexpr float kStartZ = 6;     // where the piece scene puts the runner

struct Outcome {
  bool loaded = false, fell = false, finished = false;
  float seconds = 0;
  engine::Vec3 leave{0};  // where the runner last stood on a roof before it was put back
  engine::Vec3 to{0};     // the spawn point it was put back on
  engine::Vec3 caught{0}; // where the fog (or a kill zone) caught it
  int steerFrom = -1, lastOnRoof = -1;
};

bool onRoof(const CourseView& v, const engine::Vec3& p) {
  float top = 0;
  return v.groundAt(p.x, p.z, 0, p.y, top) && p.y - top < 1.6f;
}

// One run of the piece by the player's runner, idle until it passes `atZ`, then holding `side`
// (-1 left, +1 right) until it is put back on a spawn point. With `letGo` >= 0 it lets go of the
// key at that frame instead and runs on where it is.
Outcome runOnce(const std::string& content, const std::string& pattern, float endZ, float atZ, int side, int letGo) {
  Outcome o;
  auto app = openPiece(content, pattern, "PlayerRunner", 1);
  if (!app) return o;
  o.loaded = true;
  engine::World& w = app->world();
  const CourseView view = CourseView::read(w);
  int respawns = 0;
  const int sub = w.events().subscribe(
      [&](const engine::GameEvent& e) {
        if (e.stringField("runner") != "Runner") return;
        if (respawns++ == 0)
          o.to = engine::Vec3(float(e.floatField("x")), float(e.floatField("y")), float(e.floatField("z")));
      },
      events::RunnerRespawned);
  const int frames = int(kLimit / kFrame);
  for (int f = 0; f < frames; ++f) {
    engine::SceneObject* runner = w.find("Runner");
    if (!runner) break;
    const engine::Vec3 p = runner->position();
    if (o.steerFrom < 0 && p.z >= atZ) o.steerFrom = f;
    int dir = 0;
    if (o.steerFrom >= 0 && respawns == 0 && (letGo < 0 || f < letGo)) dir = side;
    holdSteer(dir);
    app->frame(kFrame);
    const engine::Vec3 now = runner->position();
    if (respawns == 0) o.caught = now;
    if (respawns == 0 && onRoof(view, now)) {
      o.lastOnRoof = f;
      o.leave = now;
    }
    if (now.z >= endZ - 0.5f) {
      o.finished = true;
      o.seconds = float(f + 1) * kFrame;
      break;
    }
    if (letGo < 0 && respawns == 0 && o.steerFrom >= 0 && float(f - o.steerFrom) * kFrame > kGiveUp) break;
  }
  holdSteer(0);
  w.events().unsubscribe(sub);
  o.fell = respawns > 0;
  return o;
}

struct Sample {
  std::string pattern;
  float atZ;
  int side;
};

// The result line of one sample: the fall run, then (when it fell) the staying run.
std::string measure(const std::string& content, const Sample& s, float endZ) {
  const Outcome fall = runOnce(content, s.pattern, endZ, s.atZ, s.side, -1);
  std::ostringstream out;
  out << fall.loaded << " " << fall.fell;
  if (!fall.fell) return out.str();
  const int letGo = std::max(fall.steerFrom, fall.lastOnRoof - kLetGoEarly);
  const Outcome stay = runOnce(content, s.pattern, endZ, s.atZ, s.side, letGo);
  out << " " << fall.finished << " " << fall.seconds << " " << fall.leave.z << " " << fall.caught.z << " " << fall.to.z << " "
      << (stay.finished && !stay.fell) << " " << stay.seconds;
  return out.str();
}

struct Measured {
  bool loaded = false, fell = false, finished = false, stayed = false;
  float seconds = 0, leaveZ = 0, caughtZ = 0, toZ = 0, staySeconds = 0;
};

Measured parse(const std::string& line) {
  Measured m;
  std::istringstream in(line);
  in >> m.loaded >> m.fell;
  if (m.fell) in >> m.finished >> m.seconds >> m.leaveZ >> m.caughtZ >> m.toZ >> m.stayed >> m.staySeconds;
  return m;
}

const char* sideName(int side) { return side < 0 ? "left" : "right"; }
}  // namespace

FallProof proveFalls(const std::string& contentDir, const std::vector<std::string>& patterns,
                     const std::map<std::string, float>& endZ, float step, int workers) {
  std::vector<Sample> samples;
  for (const std::string& p : patterns) {
    auto end = endZ.find(p);
    if (end == endZ.end()) continue;
    for (float z = kStartZ; z < end->second - 3; z += step)
      for (int side : {-1, 1}) samples.push_back({p, z, side});
  }
  const auto lines = runInWorkers(
      int(samples.size()), workers, [&](int i) { return measure(contentDir, samples[size_t(i)], endZ.at(samples[size_t(i)].pattern)); },
      progressLine("validate", "fall samples"));

  FallProof proof;
  proof.samples = int(samples.size());
  std::map<std::string, std::vector<float>> costs;
  std::map<std::string, int> fallsOf;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    char where[160];
    std::snprintf(where, sizeof where, "%s: a fall (holding %s from z %.1f)", s.pattern.c_str(), sideName(s.side), s.atZ);
    if (lines[i].empty()) {
      proof.errors.push_back(std::string(where) + " gave no result");
      continue;
    }
    const Measured m = parse(lines[i]);
    if (!m.loaded) {
      proof.errors.push_back(s.pattern + ": the piece did not load for the fall samples");
      continue;
    }
    if (!m.fell) continue;
    ++proof.falls;
    ++fallsOf[s.pattern];
    char b[400];
    if (m.toZ > m.leaveZ + 0.01f) {
      std::snprintf(b, sizeof b,
                    "%s gains ground: the runner left the roof at z %.1f, was caught at z %.1f and put back at z "
                    "%.1f; from where the fall is caught the nearest spawn point must lie behind the edge",
                    where, m.leaveZ, m.caughtZ, m.toZ);
      proof.errors.push_back(b);
    }
    if (!m.finished) {
      std::snprintf(b, sizeof b, "%s: the runner, put back at z %.1f, did not reach END in %.0f s", where, m.toZ, kLimit);
      proof.errors.push_back(b);
      continue;
    }
    if (!m.stayed) continue;  // letting go just before the edge did not keep it on the roof: no pair
    const float cost = m.seconds - m.staySeconds;
    costs[s.pattern].push_back(cost);
    if (cost < kMinFallCost) {
      std::snprintf(b, sizeof b,
                    "%s costs only %.2f s against staying on the roof (at least %.0f s): the runner left the roof "
                    "at z %.1f, was caught at z %.1f and put back at z %.1f; the spawn point behind must stand "
                    "farther back",
                    where, cost, kMinFallCost, m.leaveZ, m.caughtZ, m.toZ);
      proof.errors.push_back(b);
    }
  }

  std::printf("\n| piece | fall samples | falls | min cost s | median cost s |\n|---|---:|---:|---:|---:|\n");
  for (const std::string& p : patterns) {
    int n = 0;
    for (const Sample& s : samples) n += s.pattern == p;
    std::vector<float> c = costs[p];
    std::sort(c.begin(), c.end());
    if (c.empty())
      std::printf("| %s | %d | %d | - | - |\n", p.c_str(), n, fallsOf[p]);
    else
      std::printf("| %s | %d | %d | %.2f | %.2f |\n", p.c_str(), n, fallsOf[p], c.front(), c[c.size() / 2]);
  }
  return proof;
}
}  // namespace game
