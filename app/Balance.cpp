/*
 * Expands the command line into a list of races, one per stage, player and seed, and hands the
 * list to worker processes. Each race comes back as one line of CSV text, which is written to the
 * file and then parsed again to collect its numbers by player and stage. Those groups are reduced
 * to wins and medians, which feed both the chart and a Markdown table on stdout. Error messages go
 * to stderr, apart from the table.
 */
#include "Balance.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BalanceChart.h"
#include "BalanceRace.h"
#include "BalanceWorkers.h"
#include "GameApp.h"

namespace game {
namespace {
const char* kUsage =
    "usage: rooftop balance [--stages LIST] [--seeds N] [--players idle,bot] [--jobs N]\n"
    "                       [--csv FILE] [--chart FILE] [--limit SECONDS] [--content DIR]\n"
    "Runs N seeded races per stage (default: stages 1-100, 20 seeds) for each player: \"idle\" never\n"
    "steers, \"bot\" steers with the left and right keys from what it sees of the course ahead.\n"
    "Races run in parallel worker processes (default: one per core). Writes a CSV (stage, player,\n"
    "seed, place, time, falls, finished) and a PNG chart of win rate and median place per stage.\n"
    "LIST: stages and ranges, e.g. 1-10,25,50,100.\n";

// Appends to `out` in the order given and keeps duplicates: "1-3,2" yields 1, 2, 3, 2. A part
// without a dash is a range of one. An empty part or a leading dash makes stoi throw, which ends
// in false, as does an empty list. On false, `out` may already hold the ranges before the bad one.
bool parseStages(const std::string& s, std::vector<int>& out) {
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    const size_t dash = part.find('-');
    int a, b;
    try {
      a = std::stoi(part.substr(0, dash));
      b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
    } catch (const std::exception&) {
      return false;
    }
    if (a < 1 || b > 100 || a > b) return false;
    for (int i = a; i <= b; ++i) out.push_back(i);
  }
  return !out.empty();
}

struct Job {
  int stage;
  Driver driver;
  uint64_t seed;
};

// Takes a copy because it sorts. An even count averages the middle two: {9, 1, 4, 2} sorts to 1,
// 2, 4, 9 and gives 3.
float median(std::vector<float> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}
}  // namespace

// Expects argv to start at the first option, not at the program name. Returns 2 for bad arguments,
// 1 when the CSV cannot be written or a race gave no result, 0 otherwise.
int runBalance(int argc, char** argv) {
  std::vector<int> stages;
  int seeds = 20, jobs = 0;
  float limit = 150;
  std::string csvPath = "balance.csv", chartPath = "balance.png", contentDir = defaultContentDir();
  std::vector<Driver> drivers = {Driver::Idle, Driver::Bot};
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances the loop's own `i`, so the value is not read again as an option. A missing value
    // ends the process here rather than returning.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rooftop balance: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--stages") {
        if (!parseStages(next(), stages)) {
          std::fprintf(stderr, "rooftop balance: --stages takes stages 1-100 and ranges, e.g. 1-10,50\n");
          return 2;
        }
      } else if (a == "--seeds") seeds = std::stoi(next());
      else if (a == "--jobs") jobs = std::stoi(next());
      else if (a == "--limit") limit = std::stof(next());
      else if (a == "--csv") csvPath = next();
      else if (a == "--chart") chartPath = next();
      else if (a == "--content") contentDir = next();
      else if (a == "--players") {
        // Naming players replaces the default pair instead of adding to it.
        drivers.clear();
        std::stringstream ss(next());
        std::string p;
        while (std::getline(ss, p, ',')) {
          if (p == "idle") drivers.push_back(Driver::Idle);
          else if (p == "bot") drivers.push_back(Driver::Bot);
          else {
            std::fprintf(stderr, "rooftop balance: unknown player '%s' (idle, bot)\n", p.c_str());
            return 2;
          }
        }
      } else if (a == "--help" || a == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      } else {
        std::fprintf(stderr, "rooftop balance: unknown option '%s'\n%s", a.c_str(), kUsage);
        return 2;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "rooftop balance: bad value for %s\n", a.c_str());
      return 2;
    }
  }
  if (stages.empty())
    for (int s = 1; s <= 100; ++s) stages.push_back(s);
  // Written as !(limit > 0) so that a NaN, which stof accepts, is refused too.
  if (seeds < 1 || drivers.empty() || !(limit > 0)) {
    std::fprintf(stderr, "rooftop balance: --seeds must be at least 1, --limit above 0, one player at least\n");
    return 2;
  }

  // A job's index in this list is what a worker receives, so the list must stay unchanged while
  // the races run. Three stages with two players and 20 seeds make 120 jobs.
  std::vector<Job> list;
  for (int st : stages)
    for (Driver d : drivers)
      for (int s = 1; s <= seeds; ++s) list.push_back({st, d, uint64_t(s)});
  const int workers = workerCount(jobs);
  std::fprintf(stderr, "balance: %zu races on %d workers\n", list.size(), workers);
  const auto lines = runInWorkers(
      int(list.size()), workers,
      [&](int i) {
        const Job& j = list[size_t(i)];
        const RunResult r = runRace(contentDir, j.stage, j.driver, j.seed, limit);
        char b[160];
        // The line carries its own stage, player and seed, so the figures below do not rely on its
        // position. A bot win on stage 12 with seed 3 reads "12,bot,3,1,48.35,0,1". The time is
        // rounded to two decimals here, and the medians use the rounded value.
        std::snprintf(b, sizeof b, "%d,%s,%llu,%d,%.2f,%zu,%d", j.stage, driverName(j.driver),
                      (unsigned long long)j.seed, r.place, r.seconds, r.falls.size(), r.finished ? 1 : 0);
        return std::string(b);
      },
      progressLine("balance", "races"));

  std::ofstream csv(csvPath);
  csv << "stage,player,seed,place,time,falls,finished\n";
  // Each innermost vector also ends with the finished flag, at index 3.
  std::map<std::string, std::map<int, std::vector<std::vector<float>>>> raw;  // place, falls, time
  int missing = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line stands for a race without a result: it stays out of the CSV and the figures
    // but turns the exit code to 1.
    if (lines[i].empty()) {
      ++missing;
      continue;
    }
    csv << lines[i] << "\n";
    int stage, place, finished;
    unsigned long long seed;
    float time;
    size_t falls;
    char player[8];
    // The width 7 leaves room for the terminating zero in `player`. A line that does not yield
    // seven fields stays in the CSV but does not count in the figures.
    if (std::sscanf(lines[i].c_str(), "%d,%7[a-z],%llu,%d,%f,%zu,%d", &stage, player, &seed, &place, &time, &falls,
                    &finished) != 7)
      continue;
    auto& v = raw[player][stage];
    v.push_back({float(place), float(falls), time, float(finished)});
  }
  // A failed open shows up here as well, since the stream keeps its error state through the
  // writes.
  if (!csv) {
    std::fprintf(stderr, "rooftop balance: cannot write %s\n", csvPath.c_str());
    return 1;
  }
  BalanceFigures figs;
  for (auto& [player, byStage] : raw)
    for (auto& [stage, rs] : byStage) {
      StageFigures f;
      std::vector<float> places, falls, times;
      for (auto& r : rs) {
        ++f.races;
        // A win needs first place and a finish, so a race cut off by the time limit while the
        // player leads counts as a race but not as a win. Its place and time still enter the
        // medians.
        f.wins += r[0] == 1 && r[3] == 1;
        places.push_back(r[0]);
        falls.push_back(r[1]);
        times.push_back(r[2]);
      }
      f.medianPlace = median(places);
      f.medianFalls = median(falls);
      f.medianTime = median(times);
      figs[player][stage] = f;
    }
  if (!drawBalanceChart(figs, chartPath)) std::fprintf(stderr, "rooftop balance: cannot write %s\n", chartPath.c_str());
  std::printf("| stage | player | wins | median place | median time (s) | median falls |\n");
  std::printf("|---:|---|---:|---:|---:|---:|\n");
  // Rows follow the order of the stage list, and within a stage the players come in name order,
  // bot before idle.
  for (int st : stages)
    for (const auto& [player, byStage] : figs) {
      auto it = byStage.find(st);
      if (it == byStage.end()) continue;
      const StageFigures& f = it->second;
      std::printf("| %d | %s | %d/%d | %g | %.1f | %g |\n", st, player.c_str(), f.wins, f.races, f.medianPlace,
                  f.medianTime, f.medianFalls);
    }
  std::printf("wrote %s and %s\n", csvPath.c_str(), chartPath.c_str());
  if (missing) std::fprintf(stderr, "rooftop balance: %d races gave no result\n", missing);
  return missing ? 1 : 0;
}
}  // namespace game
