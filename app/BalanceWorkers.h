#pragma once
// Runs independent jobs in worker processes (a world is not thread-safe): each worker takes every
// n-th job and sends one line per finished job back through a pipe.
#include <functional>
#include <string>
#include <vector>

namespace game {

/// Runs jobs 0..count-1 in `workers` forked processes; `job(i)` returns job i's line (no line
/// breaks). `progress(done, count)` runs in this process as lines arrive. A job whose worker died
/// before it finished has an empty line.
std::vector<std::string> runInWorkers(int count, int workers, const std::function<std::string(int)>& job,
                                      const std::function<void(int, int)>& progress);

/// A progress reporter for runInWorkers: "tool: done/total what" on one rewritten line on a
/// terminal, every tenth of the way in a log.
std::function<void(int, int)> progressLine(const char* tool, const char* what);

/// Worker count from "--jobs N" or, at 0, the machine's cores.
int workerCount(int asked);
}  // namespace game
