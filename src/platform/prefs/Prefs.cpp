#include "platform/prefs/Prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsFile.h"

// Type rule: a key has the type of its last write. Reading it as the other type gives the
// caller's default; writing it as the other type replaces the value (with a log line, since the
// game always uses one type per key and a change means a mistake somewhere).

namespace engine {
namespace {
std::string jsonQuoted(const std::string& key) {
  return nlohmann::json(key).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string joinProblems(const std::vector<std::string>& problems) {
  const size_t shown = 8;
  std::string out;
  for (size_t i = 0; i < problems.size() && i < shown; ++i) out += (i ? "; " : "") + problems[i];
  if (problems.size() > shown) out += "; and " + std::to_string(problems.size() - shown) + " more";
  return out;
}
}  // namespace

Prefs& Prefs::instance() {
  static Prefs p;
  return p;
}

std::string Prefs::defaultPath() {
  // Relative XDG paths are invalid and ignored, as the XDG base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/rooftop/prefs.json";
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] ? home : "";
  if (h.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  if (h.empty()) return "rooftop/prefs.json";
  return h + "/.local/share/rooftop/prefs.json";
}

void Prefs::reset() {
  // Leaving a disk store: save what is pending first.
  flush();
  values_.clear();
  path_.clear();
  dirty_ = false;
  inMemory_ = true;
  writable_ = false;
  saveFailing_ = false;
}

void Prefs::openInMemory() { reset(); }

void Prefs::open(const std::string& path) {
  reset();
  path_ = path;
  inMemory_ = false;
  writable_ = true;
  prefsfile::removeStaleTemps(path);

  std::string text, err;
  bool missing = false;
  if (!prefsfile::readFile(path, text, missing, err)) {
    if (missing) return;  // a fresh install
    writable_ = false;
    Log::write("prefs: " + err + "; using defaults, and changes this session stay in memory only");
    return;
  }
  prefsfile::ReadResult read = prefsfile::parse(text);
  for (const auto& [k, e] : read.values) values_[k] = Value{e.isFloat, e.i, e.f};
  if (read.problems.empty()) return;

  std::string kept = "kept " + std::to_string(values_.size()) + (values_.size() == 1 ? " key" : " keys");
  std::string line = "prefs: " + path + " is damaged: " + joinProblems(read.problems) + "; " + kept;
  std::string bad = prefsfile::keepBadCopy(path, text, err);
  if (bad.empty()) {
    // Without a copy the file must not be replaced: its unreadable part would be lost.
    writable_ = false;
    Log::write(line + "; could not keep a copy (" + err +
               "), so the file is left as it is and changes this session stay in memory only");
    return;
  }
  dirty_ = true;  // the next flush writes a clean file
  Log::write(line + "; the original is kept as " + bad);
}

int Prefs::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isFloat ? it->second.i : def;
}

float Prefs::getFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isFloat ? it->second.f : def;
}

void Prefs::setInt(const std::string& key, int v) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (!it->second.isFloat && it->second.i == v) return;
    if (it->second.isFloat) Log::write("prefs: key " + jsonQuoted(key) + " changed from float to int");
  }
  values_[key] = Value{false, v, 0};
  dirty_ = true;
}

void Prefs::setFloat(const std::string& key, float v) {
  if (!std::isfinite(v)) {
    Log::write("prefs: refused a non-finite value for " + jsonQuoted(key) + "; the stored value is unchanged");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second.isFloat && it->second.f == v && std::signbit(it->second.f) == std::signbit(v)) return;
    if (!it->second.isFloat) Log::write("prefs: key " + jsonQuoted(key) + " changed from int to float");
  }
  values_[key] = Value{true, 0, v};
  dirty_ = true;
}

bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::flush() {
  if (!dirty_) return;
  if (inMemory_) {
    dirty_ = false;
    return;
  }
  if (!writable_) return;
  prefsfile::Entries entries;
  for (const auto& [k, v] : values_) entries[k] = prefsfile::Entry{v.isFloat, v.i, v.f};
  std::string err;
  if (!prefsfile::writeAtomically(path_, prefsfile::serialize(entries), err)) {
    if (!saveFailing_) Log::write("prefs: cannot save " + path_ + " (" + err + "); retrying every frame");
    saveFailing_ = true;
    return;
  }
  if (saveFailing_) Log::write("prefs: saved " + path_ + " again");
  saveFailing_ = false;
  dirty_ = false;
  if (afterWrite_) afterWrite_();
}

nlohmann::json Prefs::dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : values_) {
    if (v.isFloat)
      out[k] = prefsfile::shortestDouble(v.f);
    else
      out[k] = v.i;
  }
  return out;
}
}  // namespace engine
