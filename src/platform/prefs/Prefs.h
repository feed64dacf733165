#pragma once
// The persistent preference store: int and float values by string key, a default on read.
// Each key keeps its type. Writes are durable by the end of the frame in which they were made
// (the end-of-frame hook calls endOfFrame(): atomic replace + fsync of a small file).
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class SaveLock;
class EventChannel;

/// Published when a change could not be saved: once as saving stops working (a failed write,
/// or the first change of a session that cannot save), again only after a save worked in between.
/// Fields: "file" (the save's path, "" when there is none) and "reason" (as saveProblem()).
inline constexpr const char* kSaveFailed = "saveFailed";

/// Whether the store's changes reach the disk.
enum class SaveState {
  Saved,           ///< every change is on disk (or the store is in memory by choice)
  Retrying,        ///< the last save failed (full disk, read-only folder or file): retried with backoff
  InUseElsewhere,  ///< another running game holds this save: this session never writes it
  Off,             ///< no usable save this session (no home folder, an unreadable file)
};
/// "saved", "retrying", "in use elsewhere", "off".
const char* saveStateName(SaveState s);

class Prefs {
 public:
  /// The process's store.
  static Prefs& instance();
  /// "$XDG_DATA_HOME/rooftop/prefs.json" (XDG default: ~/.local/share); "" when there is no
  /// absolute home folder (no HOME and no passwd entry): progress is then not saved at all.
  static std::string defaultPath();

  /// Opens (and reads) the store file; a missing file is a fresh, empty store. A corrupt file:
  /// readable keys kept, one log line, the bad file kept beside it as "<path>.bad-<UTC time>",
  /// and the next flush writes a clean file. Pending changes of a previously open file are saved.
  /// Takes the save's lock (SaveLock): when another running game holds it, the values are read
  /// but never written (InUseElsewhere). An empty path: nowhere to save (Off).
  void open(const std::string& path);
  /// An in-memory store that never touches disk (tests).
  void openInMemory();
  const std::string& path() const { return path_; }

  /// The stored int, or `def` when the key is absent or holds a float.
  int getInt(const std::string& key, int def) const;
  /// The stored float, or `def` when the key is absent or holds an int.
  float getFloat(const std::string& key, float def) const;
  /// Stores an int; a key that held a float becomes an int key (with a log line).
  void setInt(const std::string& key, int v);
  /// Stores a float; a key that held an int becomes a float key (with a log line).
  /// NaN and infinities cannot be stored: refused with a log line, the old value stays.
  void setFloat(const std::string& key, float v);
  bool hasKey(const std::string& key) const;
  /// Writes pending changes durably now; no-op when nothing changed or saving is off.
  void flush();
  /// The end of a frame: flushes, but while saves fail only on a backoff schedule of frames
  /// (1, 2, 4 ... up to kMaxRetryFrames between attempts), so a full disk is not hammered.
  void endOfFrame();
  static constexpr int kMaxRetryFrames = 64;
  SaveState saveState() const { return state_; }
  /// What stops saving, for logs and dumps ("" while saving works).
  const std::string& saveProblem() const { return problem_; }

  /// Where kSaveFailed is published (nullptr: nowhere). Clear it before the channel goes away.
  void publishFailuresTo(EventChannel* channel) { failures_ = channel; }

  bool dirty() const { return dirty_; }
  /// Called after each durable write of the file: the browser build copies the save folder to
  /// the browser's lasting storage there (the write, then the sync).
  void setAfterWrite(std::function<void()> fn) { afterWrite_ = std::move(fn); }
  /// Every key with its value, for dumps: {"level": 3, "volume": 0.8}.
  nlohmann::json dump() const;

 private:
  struct Value {
    bool isFloat = false;
    int i = 0;
    float f = 0;
  };
  std::map<std::string, Value> values_;
  std::string path_;
  bool dirty_ = false;
  bool inMemory_ = true;
  bool writable_ = false;  // false when saving is off or another game holds the save
  SaveState state_ = SaveState::Saved;
  std::string problem_;
  std::string baseline_;  // the file's text as read or last written (checked by a late lock)
  bool baselineMissing_ = true;
  std::shared_ptr<SaveLock> lock_;
  int retryWait_ = 0;     // frames until the next attempt while saves fail
  int retryBackoff_ = 0;  // the current wait between attempts
  std::function<void()> afterWrite_;
  EventChannel* failures_ = nullptr;
  bool failureReported_ = false;  // kSaveFailed went out for the current streak of unsaved changes
  void reportFailure();
  void reset();
  void turnOff(SaveState why, const std::string& problem);
  bool takeLockLate(std::string& err);
};

/// Shorthand for Prefs::instance().
inline Prefs& prefs() { return Prefs::instance(); }
}  // namespace engine
