#pragma once
// The persistent preference store: int and float values by string key, a default on read.
// Each key keeps its type. Writes are durable by the end of the frame in which they were made
// (the World's end-of-frame hook calls flush(): atomic replace + fsync of a small file).
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Prefs {
 public:
  /// The process's store.
  static Prefs& instance();
  /// "$XDG_DATA_HOME/rooftop/prefs.json" (XDG default: ~/.local/share).
  static std::string defaultPath();

  /// Opens (and reads) the store file; a missing file is a fresh, empty store. A corrupt file:
  /// readable keys kept, one log line, the bad file kept beside it as "<path>.bad-<UTC time>",
  /// and the next flush writes a clean file. Pending changes of a previously open file are saved.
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
  /// Writes pending changes durably; no-op when nothing changed.
  void flush();
  bool dirty() const { return dirty_; }
  /// Called after each durable write of the file: the browser build copies the save folder to
  /// the browser's lasting storage there (the write, then the sync).
  void setAfterWrite(std::function<void()> fn) { afterWrite_ = std::move(fn); }
  /// Every key with its value, for dumps: {"LevelNo": 3, "BestR": 1.0}.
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
  bool writable_ = false;     // false when the file could not be read or its bad copy not kept
  bool saveFailing_ = false;  // the last flush failed (logged once per failure streak)
  std::function<void()> afterWrite_;
  void reset();
};

/// Shorthand for Prefs::instance().
inline Prefs& prefs() { return Prefs::instance(); }
}  // namespace engine
