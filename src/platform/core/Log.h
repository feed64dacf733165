#pragma once
// Diagnostic log: plain lines to stderr, plus an in-memory tail that tests and dumps read.
#include <deque>
#include <string>
#include <vector>

namespace engine {
class Log {
 public:
  /// Writes one line (no newline needed).
  static void write(const std::string& line);
  /// The most recent lines, oldest first (at most `capacity()`).
  static std::vector<std::string> tail();
  /// Every line since the last clear (bounded by capacity), for tests.
  static bool contains(const std::string& line);
  static size_t count(const std::string& line);
  static void clear();
  /// When false, lines go only to the tail (tests and benchmarks keep stderr quiet).
  static void setEcho(bool echo);
  static size_t capacity() { return 4096; }
};
}  // namespace engine
