/*
 * Checks the game's course pieces and prints a Markdown table and a list of problems. The piece
 * names come from the race scene and their contents from the course templates; static checks fill
 * endZ and views, which the later runs, maps and forced falls use. The pieces are then run alone
 * by three runner setups over many seeds in workers, whose results travel as text through encode
 * and decode. Problems gather in one list instead of stopping the work, and that list decides
 * between exit status 0 and 1; bad options or unreadable input return 2 before that.
 */
#include "Validate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BalanceRace.h"
#include "BalanceWorkers.h"
#include "GameApp.h"
#include "ValidateFalls.h"
#include "ValidateMaps.h"
#include "ValidateRules.h"

namespace game {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

const char* kUsage =
    "usage: rooftop validate [--seeds N] [--jobs N] [--maps DIR] [--content DIR] [--fall-step UNITS]\n"
    "                        [--strict-falls]\n"
    "Proves every course piece of the race scene's Patterns: crossed alone by the player's runner\n"
    "(idle and steered by the bot) and by an AI runner in N seeded runs (default 20); names against\n"
    "layers and tags; one END; spawn coverage (from every point a runner can fall off, the nearest\n"
    "spawn point is not ahead of it); no fall puts a runner ahead of where it had got to. Falls\n"
    "forced every UNITS along each piece (default 3; 0: none) by holding left or right, each raced\n"
    "against staying on the roof; those that put the runner back ahead of where it left the roof or\n"
    "cost under 2 s are listed, and fail the proof with --strict-falls. --maps writes a top-down PNG\n"
    "per piece. Exit status 1 when a proof fails.\n";

struct Run {
  std::string runner;  // template
  Driver driver;
  // The results table looks runs up by these exact labels (player, bot, AI), so a changed label
  // must be changed there too.
  const char* label;
  float limit;
};
const Run kRuns[] = {{"PlayerRunner", Driver::Idle, "player", 60},
                     {"PlayerRunner", Driver::Bot, "bot", 60},
                     {"AIRunner", Driver::Idle, "AI", 70}};

bool readJson(const fs::path& p, json& out) {
  std::ifstream in(p);
  if (!in) return false;
  try {
    out = json::parse(in);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The order is finished, seconds, fall count, three numbers per fall, a bar, then x z pairs;
// decode must read the same order. One fall might give "1 12.5 1 40 36 3.2 |". The text is never
// empty, so an empty line can stand for a run without a result.
std::string encode(const RunResult& r, bool withLine) {
  std::ostringstream o;
  o << (r.finished ? 1 : 0) << " " << r.seconds << " " << r.falls.size();
  for (const Fall& f : r.falls) o << " " << f.from.z << " " << f.to.z << " " << f.cost;
  o << " |";
  if (withLine)
    for (const engine::Vec3& p : r.line) o << " " << p.x << " " << p.z;
  return o.str();
}

// The fall count tells where the falls end, and the bar is read as a word before the x z pairs,
// which run to the end of the text. Heights aren't sent, so y is 0.
RunResult decode(const std::string& s) {
  RunResult r;
  std::istringstream in(s);
  int fin = 0;
  size_t n = 0;
  in >> fin >> r.seconds >> n;
  r.finished = fin == 1;
  for (size_t i = 0; i < n; ++i) {
    Fall f;
    in >> f.from.z >> f.to.z >> f.cost;
    r.falls.push_back(f);
  }
  std::string bar;
  in >> bar;
  float x, z;
  while (in >> x >> z) r.line.push_back({x, 0, z});
  return r;
}

// An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
float median(std::vector<float> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int runValidate(int argc, char** argv) {
  int seeds = 20, jobs = 0;
  float fallStep = 3;
  bool strictFalls = false;
  std::string mapsDir, contentDir = defaultContentDir();
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop doesn't read it again as an option.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rooftop validate: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    // std::stoi and std::stof throw when there is no number or it is out of range; both end as
    // status 2.
    try {
      if (a == "--seeds") seeds = std::stoi(next());
      else if (a == "--jobs") jobs = std::stoi(next());
      else if (a == "--maps") mapsDir = next();
      else if (a == "--content") contentDir = next();
      else if (a == "--fall-step") fallStep = std::stof(next());
      else if (a == "--strict-falls") strictFalls = true;
      else if (a == "--help" || a == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      } else {
        std::fprintf(stderr, "rooftop validate: unknown option '%s'\n%s", a.c_str(), kUsage);
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "rooftop validate: bad value for %s\n", a.c_str());
      return 2;
    }
  }
  if (seeds < 1) {
    std::fprintf(stderr, "rooftop validate: --seeds must be at least 1\n");
    return 2;
  }
  // Written as a negated range so that NaN, which std::stof accepts, is refused as well.
  if (!(fallStep == 0 || (fallStep >= 0.5f && fallStep <= 100))) {
    std::fprintf(stderr, "rooftop validate: --fall-step must be 0 (no forced falls) or 0.5 to 100 units\n");
    return 2;
  }
  json scene, courses;
  const fs::path content(contentDir);
  if (!readJson(content / "scenes" / "race.json", scene) || !readJson(content / "templates" / "courses.json", courses)) {
    std::fprintf(stderr, "rooftop validate: cannot read the race scene or the course templates under %s\n",
                 contentDir.c_str());
    return 2;
  }
  std::vector<std::string> patterns;
  int chased = 0;
  for (const json& o : scene["objects"]) {
    if (o.value("name", "") == "ChasedEnemies") chased = int(o.value("children", json::array()).size());
    for (const json& c : o.value("components", json::array()))
      if (c.value("type", "") == "GameManager")
        for (const json& p : c["Patterns"]) patterns.push_back(p.get<std::string>());
  }
  std::vector<std::string> errors;
  if (patterns.size() < 3) errors.push_back("GameManager.Patterns holds " + std::to_string(patterns.size()) +
                                            " pieces; the race needs at least 3");

  // Names, layers, tags and markers; spawn coverage.
  std::map<std::string, float> endZ;
  std::map<std::string, CourseView> views;
  std::vector<engine::Vec3> poolFirstSpawns;  // a following piece's spawn points, from its own origin
  for (size_t k = 0; k < patterns.size(); ++k) {
    const std::string& p = patterns[k];
    const json& t = courses["templates"];
    if (!t.contains(p)) {
      errors.push_back(p + ": listed in Patterns but not in courses.json");
      continue;
    }
    for (const std::string& e : checkPieceNames(t[p], k >= 2, chased)) errors.push_back(p + e);
    for (const json& c : t[p].value("children", json::array()))
      if (c.value("name", "") == "END") endZ[p] = c["position"][2].get<float>();
    views[p] = pieceView(contentDir, p);
    // Only pieces from the third on are treated as following another, so only their player spawn
    // points join the pool.
    if (k >= 2)
      for (const SpawnPoint& s : views[p].spawns)
        if (s.player) poolFirstSpawns.push_back(s.at);
  }
  int fallPoints = 0;
  // A second pass, because the pool of following spawn points must be complete before any piece is
  // checked against it.
  for (size_t k = 0; k < patterns.size(); ++k) {
    const std::string& p = patterns[k];
    if (!views.count(p)) continue;
    const float end = endZ[p];
    // A piece without roofs keeps this very low value and isn't reported. The 0.01 below absorbs
    // rounding: with END at 120, a roof ending at 120.005 is accepted and one at 120.02 isn't.
    float roofEnd = -1e9f;
    for (const CourseBox& b : views[p].boxes)
      if (b.kind == Feature::Roof) roofEnd = std::max(roofEnd, b.hi.z);
    if (roofEnd > end + 0.01f) errors.push_back(p + ": a roof runs on past END");
    std::vector<engine::Vec3> next;
    // Moves the pool's spawn points to where the next piece would start: with END at z 120, a
    // spawn at z 6 stands at 126. The first two pieces get an empty list.
    if (k >= 2)
      for (const engine::Vec3& s : poolFirstSpawns) next.push_back(s + engine::Vec3(0, 0, end));
    int n = 0;
    // One line per runner kind and spawn point put ahead: the first fall point and how many more.
    std::map<std::string, std::pair<CoverageFinding, int>> uncovered;
    for (const CoverageFinding& f : checkSpawnCoverage(views[p], end, next, &n)) {
      char key[96];
      // Rounding to one decimal groups findings: spawn points at z 41.98 and 42.02 both read 42.0
      // and share a line. x is left out, so spawns side by side at one height share it too.
      std::snprintf(key, sizeof key, "%s %.1f %.1f", f.who.c_str(), f.spawn.z, f.spawn.y);
      auto it = uncovered.find(key);
      if (it == uncovered.end())
        uncovered.emplace(key, std::make_pair(f, 1));
      else
        ++it->second.second;
    }
    for (const auto& [key, u] : uncovered) {
      const CoverageFinding& f = u.first;
      char b[300];
      std::snprintf(b, sizeof b,
                    "%s: %d fall points of the %s runner are put back ahead of where it left the roof, first "
                    "(%.1f, %.1f, %.1f) to the spawn point at (%.1f, %.1f, %.1f)",
                    p.c_str(), u.second, f.who.c_str(), f.edge.x, f.edge.y, f.edge.z, f.spawn.x, f.spawn.y, f.spawn.z);
      errors.push_back(b);
    }
    fallPoints += n;
  }

  // The runs: every piece alone, each runner kind, every seed.
  struct Job {
    std::string pattern;
    const Run* run;
    uint64_t seed;
  };
  // Ten pieces at the default 20 seeds make 10 x 3 x 20 = 600 jobs. Each keeps a pointer into
  // kRuns, which lives for the whole program.
  std::vector<Job> list;
  for (const std::string& p : patterns)
    if (endZ.count(p))
      for (const Run& r : kRuns)
        for (int s = 1; s <= seeds; ++s) list.push_back({p, &r, uint64_t(s)});
  const int workers = workerCount(jobs);
  std::fprintf(stderr, "validate: %zu pieces, %d fall points checked, %zu runs on %d workers\n", patterns.size(),
               fallPoints, list.size(), workers);
  const bool maps = !mapsDir.empty();
  const auto lines = runInWorkers(
      int(list.size()), workers,
      [&](int i) {
        const Job& j = list[size_t(i)];
        const RunResult r =
            runPiece(contentDir, j.pattern, j.run->runner, j.run->driver, j.seed, endZ.at(j.pattern), j.run->limit);
        // Paths make the text long and only the maps use them, so they are sent with --maps alone,
        // for seeds 1 to 4 of the AI and seed 1 of each player run: up to six lines per map.
        return encode(r, maps && j.seed <= (j.run->runner == "AIRunner" ? 4u : 1u));
      },
      progressLine("validate", "runs"));

  std::printf("| piece | player idle | player bot | AI | median s (idle/bot/AI) | falls (idle/bot/AI) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  float minCost = 1e9f;
  int costed = 0;
  std::map<std::string, std::vector<MapLine>> mapLines;
  std::map<std::string, std::map<std::string, std::vector<RunResult>>> byPiece;
  for (size_t i = 0; i < list.size(); ++i) {
    const Job& j = list[i];
    if (lines[i].empty()) {
      errors.push_back(j.pattern + ": the " + j.run->label + " run of seed " + std::to_string(j.seed) + " gave no result");
      continue;
    }
    RunResult r = decode(lines[i]);
    if (!r.finished)
      errors.push_back(j.pattern + ": the " + std::string(j.run->label) + " runner, seed " + std::to_string(j.seed) +
                       ", did not reach END in " + std::to_string(int(j.run->limit)) + " s");
    for (const Fall& f : r.falls) {
      if (f.to.z > f.from.z + 0.01f) {
        char b[200];
        std::snprintf(b, sizeof b, "%s: a fall of the %s runner (seed %llu) gained ground: from z %.1f to %.1f",
                      j.pattern.c_str(), j.run->label, (unsigned long long)j.seed, f.from.z, f.to.z);
        errors.push_back(b);
      }
      // AI falls and negative costs stay out of the player summary; one negative value would
      // otherwise become the minimum.
      if (f.cost >= 0 && j.run->runner == "PlayerRunner") {
        minCost = std::min(minCost, f.cost);
        ++costed;
      }
    }
    if (!r.line.empty())
      mapLines[j.pattern].push_back(
          {r.line, j.run->driver == Driver::Bot ? Rgb{30, 90, 230}
                                                : (j.run->runner == "AIRunner" ? Rgb{200, 40, 200} : Rgb{240, 140, 30})});
    // Unfinished runs are kept as well: they lower the crossed count, and their seconds still
    // enter the median.
    byPiece[j.pattern][j.run->label].push_back(std::move(r));
  }
  for (const std::string& p : patterns) {
    // Indexing adds an empty entry for a piece that had no runs, so its row shows 0/0 and zeros.
    auto& rs = byPiece[p];
    // Runs without a result aren't in the total: of 20 seeds, one without a result and one
    // unfinished give 18/19.
    auto crossed = [&](const char* l) {
      int n = 0;
      for (auto& r : rs[l]) n += r.finished;
      return std::to_string(n) + "/" + std::to_string(rs[l].size());
    };
    auto med = [&](const char* l) {
      std::vector<float> v;
      for (auto& r : rs[l]) v.push_back(r.seconds);
      return median(v);
    };
    auto falls = [&](const char* l) {
      size_t n = 0;
      for (auto& r : rs[l]) n += r.falls.size();
      return n;
    };
    std::printf("| %s | %s | %s | %s | %.1f / %.1f / %.1f | %zu / %zu / %zu |\n", p.c_str(), crossed("player").c_str(),
                crossed("bot").c_str(), crossed("AI").c_str(), med("player"), med("bot"), med("AI"), falls("player"),
                falls("bot"), falls("AI"));
    // A piece missing from courses.json has no view, so it gets a table row but no map.
    if (maps && views.count(p)) {
      fs::create_directories(mapsDir);
      const std::string file = (fs::path(mapsDir) / (p + ".png")).string();
      if (!drawPieceMap(p, views[p], endZ[p], mapLines[p], file)) errors.push_back("cannot write " + file);
    }
  }
  if (costed)
    std::printf("player falls in the runs: %d, the cheapest cost %.2f s against staying on the roof\n", costed, minCost);
  else
    std::printf("player falls in the runs: none\n");
  if (fallStep > 0) {
    const FallProof falls = proveFalls(contentDir, patterns, endZ, fallStep, workers);
    std::printf("forced falls: %d of %d samples fell; %zu gain ground or cost under %.0f s\n", falls.falls,
                falls.samples, falls.errors.size(), kMinFallCost);
    // Without --strict-falls these are printed but stay out of errors, so they don't change the
    // exit status.
    if (strictFalls) errors.insert(errors.end(), falls.errors.begin(), falls.errors.end());
    else
      for (const std::string& e : falls.errors) std::printf("fall: %s\n", e.c_str());
  }
  for (const std::string& e : errors) std::printf("error: %s\n", e.c_str());
  std::printf("validate: %s (%zu problems)\n", errors.empty() ? "all pieces proved" : "FAILED", errors.size());
  return errors.empty() ? 0 : 1;
}
}  // namespace game
