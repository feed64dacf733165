#include "platform/prefs/Prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Events.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/SaveLock.h"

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

const char* saveStateName(SaveState s) {
  switch (s) {
    case SaveState::Saved: return "saved";
    case SaveState::Retrying: return "retrying";
    case SaveState::InUseElsewhere: return "in use elsewhere";
    case SaveState::Off: return "off";
  }
  return "?";
}

Prefs& Prefs::instance() {
  static Prefs p;
  return p;
}

std::string Prefs::defaultPath() {
  // Relative paths are ignored (the XDG base directory rules say so for XDG_DATA_HOME): a save
  // that lands in whatever folder the game was started from is lost to the player.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/rooftop/prefs.json";
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] == '/' ? home : "";
  if (h.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
  if (h.empty()) return "";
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
  state_ = SaveState::Saved;
  problem_.clear();
  baseline_.clear();
  baselineMissing_ = true;
  lock_.reset();
  retryWait_ = 0;
  retryBackoff_ = 0;
  failureReported_ = false;
}

void Prefs::openInMemory() { reset(); }

void Prefs::reportFailure() {
  if (failureReported_) return;
  failureReported_ = true;
  if (failures_) failures_->publish(GameEvent(kSaveFailed).with("file", path_).with("reason", problem_));
}

void Prefs::turnOff(SaveState why, const std::string& problem) {
  writable_ = false;
  state_ = why;
  problem_ = problem;
}

void Prefs::open(const std::string& path) {
  reset();
  if (path.empty()) {
    turnOff(SaveState::Off, "no home folder to save in (HOME is not set and there is no passwd entry)");
    Log::write("prefs: " + problem_ + "; progress this session stays in memory only");
    return;
  }
  path_ = path;
  inMemory_ = false;
  writable_ = true;
  std::string lockErr;
  const SaveLock::Result locked = SaveLock::acquire(path, lock_, lockErr);
  // Temp files may be another running game's write in progress: only the lock holder clears them.
  if (locked == SaveLock::Result::Held) prefsfile::removeStaleTemps(path);
  // Without the lock for another reason (a read-only folder) the first flush tries again.

  std::string text, err;
  bool missing = false;
  if (!prefsfile::readFile(path, text, missing, err)) {
    if (!missing) {
      turnOff(SaveState::Off, err);
      Log::write("prefs: " + err + "; using defaults, and changes this session stay in memory only");
      return;
    }
  } else {
    baseline_ = text;
    baselineMissing_ = false;
  }
  if (locked == SaveLock::Result::TakenElsewhere) {
    turnOff(SaveState::InUseElsewhere, path + " is in use by another running game");
    Log::write("prefs: " + problem_ + "; this session runs without saving");
  }
  if (missing) return;  // a fresh install
  prefsfile::ReadResult read = prefsfile::parse(text);
  for (const auto& [k, e] : read.values) values_[k] = Value{e.isFloat, e.i, e.f};
  if (read.problems.empty()) return;

  std::string kept = "kept " + std::to_string(values_.size()) + (values_.size() == 1 ? " key" : " keys");
  std::string line = "prefs: " + path + " is damaged: " + joinProblems(read.problems) + "; " + kept;
  if (state_ == SaveState::InUseElsewhere) {
    Log::write(line + "; the game that holds it repairs it");
    return;
  }
  std::string bad = prefsfile::keepBadCopy(path, text, err);
  if (bad.empty()) {
    // Without a copy the file must not be replaced: its unreadable part would be lost.
    turnOff(SaveState::Off, path + " is damaged and no copy of it could be kept (" + err + ")");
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

bool Prefs::takeLockLate(std::string& err) {
  const SaveLock::Result r = SaveLock::acquire(path_, lock_, err);
  if (r == SaveLock::Result::Failed) return false;
  if (r == SaveLock::Result::Held) {
    // Unlocked until now: if the file changed since this session read it, another game saved
    // there meanwhile, and writing would undo its progress.
    std::string text, readErr;
    bool missing = false;
    const bool read = prefsfile::readFile(path_, text, missing, readErr);
    if (read ? !baselineMissing_ && text == baseline_ : missing && baselineMissing_) {
      prefsfile::removeStaleTemps(path_);
      return true;
    }
    lock_.reset();
    turnOff(SaveState::InUseElsewhere, path_ + " was changed by another game while this one could not lock it");
  } else {
    turnOff(SaveState::InUseElsewhere, path_ + " is in use by another running game");
  }
  Log::write("prefs: " + problem_ + "; this session runs without saving");
  return false;
}

void Prefs::flush() {
  if (!dirty_) return;
  if (inMemory_) {
    dirty_ = false;
    if (state_ == SaveState::Off) reportFailure();  // no home folder: this change has nowhere to go
    return;
  }
  if (!writable_) {
    reportFailure();  // saving is off or another game holds the save: this change stays unsaved
    return;
  }
  std::string err;
  bool ok = lock_ || takeLockLate(err);
  if (!writable_) {  // another game holds the save
    reportFailure();
    return;
  }
  std::string text;
  if (ok) {
    prefsfile::Entries entries;
    for (const auto& [k, v] : values_) entries[k] = prefsfile::Entry{v.isFloat, v.i, v.f};
    text = prefsfile::serialize(entries);
    ok = prefsfile::writeAtomically(path_, text, err);
  }
  if (!ok) {
    if (state_ != SaveState::Retrying)
      Log::write("prefs: cannot save " + path_ + " (" + err + "); retrying, and the player is told");
    state_ = SaveState::Retrying;
    problem_ = "cannot save " + path_ + " (" + err + ")";
    retryBackoff_ = retryBackoff_ ? std::min(retryBackoff_ * 2, kMaxRetryFrames) : 1;
    retryWait_ = retryBackoff_;
    reportFailure();
    return;
  }
  if (state_ == SaveState::Retrying) Log::write("prefs: saved " + path_ + " again");
  state_ = SaveState::Saved;
  problem_.clear();
  retryWait_ = retryBackoff_ = 0;
  failureReported_ = false;
  baseline_ = std::move(text);
  baselineMissing_ = false;
  dirty_ = false;
  if (afterWrite_) afterWrite_();
}

void Prefs::endOfFrame() {
  if (dirty_ && retryWait_ > 0) {
    --retryWait_;
    return;
  }
  flush();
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
