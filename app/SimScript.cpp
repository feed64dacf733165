/*
 * Turns a script's JSON text into a list of checked actions and decides whether a published event
 * is the one an action waits for. parseSimScript walks the actions in order, using str for
 * required texts and parseAfterEvent for the event condition; the first fault throws, so a caller
 * gets the whole list or none of it. The fields stored there are what eventMatches later compares
 * with an event.
 */
#include "SimScript.h"

namespace game {
namespace {
using nlohmann::json;
std::string str(const json& a, const char* key, size_t i) {
  // The key is looked for first because indexing a const json by an absent key is undefined.
  if (!a.contains(key) || !a[key].is_string())
    throw SimScriptError("action " + std::to_string(i) + ": '" + key + "' must be a string");
  return a[key].get<std::string>();
}

// "afterEvent": "name", or {"name": "...", field: value...} where every other key is a field that
// must equal (numbers by value, texts exactly).
void parseAfterEvent(const json& v, SimAction& s, size_t i) {
  const std::string where = "action " + std::to_string(i) + ": 'afterEvent' ";
  if (v.is_string()) {
    s.afterEvent = v.get<std::string>();
  } else if (v.is_object()) {
    if (!v.contains("name") || !v["name"].is_string()) throw SimScriptError(where + "needs a \"name\" string");
    s.afterEvent = v["name"].get<std::string>();
    for (auto& [k, x] : v.items()) {
      if (k == "name") continue;
      if (!x.is_number() && !x.is_string() && !x.is_boolean())
        throw SimScriptError(where + "field '" + k + "' must be a number, true/false or a text");
      // true is stored as 1 and false as 0, so eventMatches compares them as numbers.
      s.eventFields[k] = x.is_boolean() ? json(x.get<bool>() ? 1 : 0) : x;
    }
  } else {
    throw SimScriptError(where + "must be an event name or {\"name\": ..., field: value}");
  }
  // Empty text means no wait in SimAction, so an empty name would silently drop the condition.
  if (s.afterEvent.empty()) throw SimScriptError(where + "names no event");
}
}  // namespace

bool eventMatches(const SimAction& a, const std::string& name, const json& fields) {
  if (a.afterEvent != name) return false;
  for (auto& [k, want] : a.eventFields.items()) {
    if (!fields.contains(k)) return false;
    const json& got = fields[k];
    // Keeps the number 1 from matching the text "1", and makes the numeric reads below valid for
    // both sides.
    if (want.is_number() != got.is_number()) return false;
    if (want.is_number() ? want.get<double>() != got.get<double>() : want != got) return false;
  }
  return true;
}

std::vector<SimAction> parseSimScript(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {  // parse errors, and numbers past double range
    throw SimScriptError(std::string("bad JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("actions") || !j["actions"].is_array())
    throw SimScriptError("a script is {\"actions\": [...]}");
  std::vector<SimAction> out;
  size_t i = 0;
  for (const json& a : j["actions"]) {
    if (!a.is_object()) throw SimScriptError("action " + std::to_string(i) + " must be an object");
    SimAction s;
    if (a.contains("at")) {
      // The type is tested first, since reading a text as a double would throw json's own
      // exception instead of SimScriptError. 2.5 passes; -1 is refused.
      if (!a["at"].is_number() || !(a["at"].get<double>() >= 0 && a["at"].get<double>() <= 1e7))
        throw SimScriptError("action " + std::to_string(i) + ": 'at' must be seconds from 0 to 1e7, not " + a["at"].dump());
      s.at = a["at"].get<double>();
    }
    if (a.contains("afterLog")) s.afterLog = str(a, "afterLog", i);
    if (a.contains("afterEvent")) parseAfterEvent(a["afterEvent"], s, i);
    int kinds = 0;
    for (const char* k : {"press", "call", "hold", "release", "ad", "dump", "stop"})
      if (a.contains(k)) {
        s.kind = k;
        ++kinds;
      }
    // An action with both press and dump counts 2 and one with only 'at' counts 0; both are
    // refused, so s.kind is unambiguous below.
    if (kinds != 1) throw SimScriptError("action " + std::to_string(i) + " needs exactly one of press, call, hold, release, ad, dump, stop");
    if (s.kind == "press" || s.kind == "hold" || s.kind == "release") s.target = str(a, s.kind.c_str(), i);
    if (s.kind == "call") {
      s.target = str(a, "call", i);
      s.component = str(a, "component", i);
      s.method = str(a, "method", i);
      if (a.contains("args")) {
        if (!a["args"].is_array()) throw SimScriptError("action " + std::to_string(i) + ": 'args' must be a list");
        for (auto& x : a["args"]) s.args.push_back(x);
      }
    }
    if (s.kind == "ad") {
      if (!a["ad"].is_boolean()) throw SimScriptError("action " + std::to_string(i) + ": 'ad' must be true or false");
      s.flag = a["ad"].get<bool>();
    }
    if (s.kind == "dump") s.label = str(a, "dump", i);
    if (s.kind == "stop" && a["stop"] != json(true))
      throw SimScriptError("action " + std::to_string(i) + ": 'stop' must be true (leave the action out to keep running)");
    // A misspelt key such as "afterlog" stops the parse instead of quietly losing a wait.
    for (auto& [k, v] : a.items())
      if (k != "at" && k != "afterLog" && k != "afterEvent" && k != s.kind && k != "component" && k != "method" && k != "args" && k != "comment")
        throw SimScriptError("action " + std::to_string(i) + ": unknown key '" + k + "'");
    out.push_back(std::move(s));
    ++i;
  }
  return out;
}
}  // namespace game
