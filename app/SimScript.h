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
  std::string afterEvent;     // also wait until an event of this name has been published ("" = no wait)
  nlohmann::json eventFields = nlohmann::json::object();  // afterEvent: fields that must match
  bool eventSeen = false;     // afterEvent: a matching event has been published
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

/// True when `e` is the event the action waits for (name and every listed field equal).
bool eventMatches(const SimAction& a, const std::string& name, const nlohmann::json& fields);

/// Parses a script ({"actions": [...]}); throws SimScriptError naming the action at fault.
std::vector<SimAction> parseSimScript(const std::string& text);
}  // namespace game
