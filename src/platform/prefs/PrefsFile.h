#pragma once
// The on-disk side of the preference store: the JSON format, a forgiving reader that keeps every
// readable key of a damaged file, and durable file writes. Used only by Prefs.
//
// Format (version 1), sorted keys, one value per line:
//   {
//     "version": 1,
//     "ints": { "gold": 120, "level": 4 },
//     "floats": { "volume": 0.8 }
//   }
// The section decides the type: an int key holds a JSON integer in 32-bit range, a float key any
// JSON number within 32-bit float range. A key listed twice (in one section or both) keeps its
// first value; the second is reported as a problem.
#include <map>
#include <string>
#include <vector>

namespace engine::prefsfile {

struct Entry {
  bool isFloat = false;
  int i = 0;
  float f = 0;
};
using Entries = std::map<std::string, Entry>;

struct ReadResult {
  Entries values;
  /// What was wrong with the text, one phrase each; empty when the file is clean.
  std::vector<std::string> problems;
};

/// Reads the text of a prefs file. Never throws; keeps every key that reads back sound. A NUL
/// byte ends the readable text (and is a problem).
ReadResult parse(const std::string& text);

/// The file text for `values` (ends with a newline).
std::string serialize(const Entries& values);

/// The float as the shortest decimal that reads back as the same float, as a double
/// (so that JSON shows 0.1, not 0.10000000149011612).
double shortestDouble(float f);

/// Reads a whole file. Returns false with `err` set; `missing` is true when it does not exist.
bool readFile(const std::string& path, std::string& text, bool& missing, std::string& err);

/// Replaces `path` with `text` durably: temp file in the same directory, fsync, rename over,
/// fsync of the directory. Creates the directory when needed. The new file keeps the old one's
/// permissions (a new file is 0600); a file without write permission is refused, not replaced.
bool writeAtomically(const std::string& path, const std::string& text, std::string& err);

/// The moments of one writeAtomically, in order: Begin (nothing made yet), TempWritten (the temp
/// file holds the text), TempSynced (it is on disk), Replaced (renamed over the file), Done (the
/// directory is synced). A failed write stops early and reports no Done.
enum class WriteStep { Begin, TempWritten, TempSynced, Replaced, Done };
/// "begin", "written", "synced", "replaced", "done".
const char* writeStepName(WriteStep s);
/// Called at each moment of every writeAtomically in this process (nullptr: none).
/// A test tool's way to see when a write is in progress and to widen that window (it may sleep);
/// the store itself never sets it.
void setWriteObserver(void (*observer)(WriteStep));

/// Writes `text` to a new file beside `path` named "<path>.bad-<UTC time>" (with "-2", "-3"...
/// when taken), durably. Returns the name written, or "" with `err` set.
std::string keepBadCopy(const std::string& path, const std::string& text, std::string& err);

/// Removes temp files that a killed process left beside `path`.
void removeStaleTemps(const std::string& path);

}  // namespace engine::prefsfile
