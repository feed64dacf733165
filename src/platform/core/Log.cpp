/*
 * Keeps recent lines in a shared deque and optionally copies them to stderr. Queries see only what
 * the deque still holds.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
std::deque<std::string>& lines() {
  static std::deque<std::string> l;
  return l;
}
bool& echo() {
  // The environment is consulted once, on first use; setEcho overrides the result afterwards.
  static bool e = std::getenv("ROOFTOP_QUIET") == nullptr;
  return e;
}
}  // namespace

void Log::write(const std::string& line) {
  if (echo()) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
  }
  auto& l = lines();
  l.push_back(line);
  // Each write adds one line, so dropping one restores the limit.
  if (l.size() > capacity()) l.pop_front();
}
std::vector<std::string> Log::tail() { return {lines().begin(), lines().end()}; }
bool Log::contains(const std::string& line) { return count(line) > 0; }
size_t Log::count(const std::string& line) {
  return static_cast<size_t>(std::count(lines().begin(), lines().end(), line));
}
void Log::clear() { lines().clear(); }
void Log::setEcho(bool e) { echo() = e; }
}  // namespace engine
