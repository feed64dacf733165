#pragma once
// The balance chart: win rate and median place per stage for each player.
#include <map>
#include <string>
#include <vector>

namespace game {

struct StageFigures {
  int races = 0;
  int wins = 0;
  float medianPlace = 0;
  float medianFalls = 0;
  float medianTime = 0;
};

/// Figures by player name, then by stage.
using BalanceFigures = std::map<std::string, std::map<int, StageFigures>>;

bool drawBalanceChart(const BalanceFigures& f, const std::string& path);
}  // namespace game
