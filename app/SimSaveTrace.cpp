/*
 * Reports each step of a save write to a trace file and can pause after it. installSaveTrace reads
 * the environment and opens the file; the observer it registers then works from the two globals on
 * every step.
 */
#include "SimSaveTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Options.h"
#include "platform/prefs/PrefsFile.h"

namespace game {
namespace {
int g_traceFd = -1;
long long g_holdMs = 0;

void onWriteStep(engine::prefsfile::WriteStep s) {
  const std::string line = std::string(engine::prefsfile::writeStepName(s)) + "\n";
  if (g_traceFd >= 0 && ::write(g_traceFd, line.data(), line.size()) < 0) {
    // A trace that cannot be written only costs the test its aim; the save goes on.
  }
  if (g_holdMs > 0 && s != engine::prefsfile::WriteStep::Done) {
    // 250 ms becomes 0 s and 250,000,000 ns; the split keeps the nanoseconds below one second, as
    // nanosleep requires.
    timespec t{time_t(g_holdMs / 1000), long(g_holdMs % 1000) * 1000000L};
    // An interrupted sleep leaves the remaining time in t, so a signal can't cut the hold short.
    while (::nanosleep(&t, &t) != 0) {
    }
  }
}
}  // namespace

bool installSaveTrace() {
  const char* trace = std::getenv("ROOFTOP_TEST_SAVE_TRACE");
  const char* hold = std::getenv("ROOFTOP_TEST_SAVE_HOLD_MS");
  if (!trace && !hold) return true;
  if (hold) {
    std::string err;
    if (!options::wholeNumber("ROOFTOP_TEST_SAVE_HOLD_MS", hold, 0, 1000, g_holdMs, err)) {
      std::fprintf(stderr, "rooftop sim: %s\n", err.c_str());
      return false;
    }
  }
  if (trace) {
    g_traceFd = ::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_traceFd < 0) {
      std::fprintf(stderr, "rooftop sim: cannot open ROOFTOP_TEST_SAVE_TRACE %s: %s\n", trace, std::strerror(errno));
      return false;
    }
  }
  // Registered last, so an unusable variable leaves no observer behind.
  engine::prefsfile::setWriteObserver(onWriteStep);
  return true;
}
}  // namespace game
