/*
 * Compares the stored progress with the ranges the game expects and reports each mismatch, both in
 * the log and in the returned list. Nothing is corrected, and a key that is not stored is skipped.
 * The saturating sum used for rewards also lives here.
 */
#include "progress/SaveCheck.h"

#include <climits>
#include <cmath>

#include "platform/core/Log.h"
#include "prefkeys/PrefKeys.h"

namespace game {
namespace {
/// The key is stored, but not as an int (the store keeps each key's type).
bool storedAsOtherType(const char* key) {
  const auto& p = engine::prefs();
  // A read of the wrong type gives back the default, so two different defaults tell it from a real
  // value: a stored INT_MIN passes the first test but fails the second.
  return p.hasKey(key) && p.getInt(key, INT_MIN) == INT_MIN && p.getInt(key, INT_MAX) == INT_MAX;
}

void checkInt(const IntPref& k, int lo, int hi, const char* range, std::vector<std::string>& out) {
  const auto& p = engine::prefs();
  if (!p.hasKey(k.key)) return;
  if (storedAsOtherType(k.key)) {
    out.push_back(std::string("saved progress: \"") + k.key + "\" is stored as a float, not an int; it reads as its default");
    return;
  }
  const int v = k.get(0);
  if (v < lo || v > hi)
    out.push_back(std::string("saved progress: \"") + k.key + "\" = " + std::to_string(v) + " is outside " + range);
}
}  // namespace

int addSaturated(int a, int b) {
  // Added in 64 bits, then clamped: 2147483647 + 1 stays 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

std::vector<std::string> checkSavedProgress() {
  namespace pk = prefkeys;
  std::vector<std::string> out;
  checkInt(pk::LevelNo, 1, 101, "1..101", out);
  checkInt(pk::Coins, 0, INT_MAX, "0 and up", out);
  checkInt(pk::Keys, 0, 2, "0..2", out);
  checkInt(pk::UnlockedCH, 0, INT_MAX, "0 and up", out);
  checkInt(pk::UnlockedTr, 0, INT_MAX, "0 and up", out);
  checkInt(pk::Selected, 0, INT_MAX, "0 and up", out);
  checkInt(pk::Selectedbrec, 0, INT_MAX, "0 and up", out);
  checkInt(pk::rate, 1, 1, "1", out);
  const auto& p = engine::prefs();
  if (p.hasKey(pk::BestR.key)) {
    const float nan = std::nanf("");
    // NaN serves as the default because no whole count equals it; getting it back means the key
    // holds another type.
    const float v = p.getFloat(pk::BestR.key, nan);
    if (std::isnan(v))
      out.push_back("saved progress: \"BestR\" is stored as an int, not a float; it reads as its default");
    else if (v < 0 || v != std::floor(v))
      out.push_back("saved progress: \"BestR\" = " + std::to_string(v) + " is not a whole count of rewards 0, 1, 2...");
  }
  for (const auto& line : out) engine::Log::write(line);
  return out;
}
}  // namespace game
