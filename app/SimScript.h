#pragma once
// The simulator's script: timed actions read from JSON (docs/sim.md).
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {
struct SimAction {
  double at = 0;              // unscaled seconds since start
  std::string afterLog;       // also wait until this log line has been written ("" = no wait)
  std::string kind;           // press, call, hold, release, ad, dump, stop
  std::string target;         // press: object path; call: object path; hold/release: key name
  std::string component;      // call
  std::string method;         // call
  std::vector<nlohmann::json> args;  // call
  bool flag = false;          // ad: outcome of the next rewarded showing
  std::string label;          // dump
  bool done = false;
};

struct SimScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Parses a script ({"actions": [...]}); throws SimScriptError naming the action at fault.
std::vector<SimAction> parseSimScript(const std::string& text);
}  // namespace game
