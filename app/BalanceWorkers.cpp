/*
 * Forks child processes that divide numbered jobs by stride, and gathers their results in the
 * parent. A child sends each result as a line of index, tab and text, so the parent can file it by
 * job number whatever order the lines arrive in. The parent polls one pipe per child, rebuilds
 * lines from partial reads and calls the progress callback for each. It waits for the children
 * only after it has stopped reading.
 */
#include "BalanceWorkers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace game {

std::function<void(int, int)> progressLine(const char* tool, const char* what) {
  const bool tty = isatty(2);
  return [tool, what, tty](int done, int total) {
    // Below 10 jobs the division gives 0, which the modulo cannot take. With 25 jobs the step is
    // 2, so a log gets 2, 4 and so on to 24, then 25.
    const int step = std::max(1, total / 10);
    if (tty)
      std::fprintf(stderr, "\r%s: %d/%d %s", tool, done, total, what);
    else if (done % step == 0 || done == total)
      std::fprintf(stderr, "%s: %d/%d %s\n", tool, done, total, what);
    if (tty && done == total) std::fputc('\n', stderr);
  };
}

int workerCount(int asked) {
  if (asked > 0) return asked;
  return std::max(1, int(std::thread::hardware_concurrency()));
}

std::vector<std::string> runInWorkers(int count, int workers, const std::function<std::string(int)>& job,
                                      const std::function<void(int, int)>& progress) {
  std::vector<std::string> lines(count);
  // No more workers than jobs; with no jobs, one child still starts and exits at once.
  workers = std::max(1, std::min(workers, count));
  // A child inherits unflushed text and could print it a second time.
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<int> fds;
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    int p[2];
    if (pipe(p) != 0) {
      std::perror("pipe");
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      // With 3 workers and 8 jobs, worker 1 does jobs 1, 4 and 7.
      for (int i = w; i < count; i += workers) {
        const std::string out = std::to_string(i) + "\t" + job(i) + "\n";
        // write may take only part of the line, so the loop resumes at the first unsent byte.
        for (size_t at = 0; at < out.size();) {
          const ssize_t n = write(p[1], out.data() + at, out.size() - at);
          if (n <= 0) _exit(1);
          at += size_t(n);
        }
      }
      close(p[1]);
      _exit(0);
    }
    // While the parent held this end open, the pipe would not reach end of file and the read loop
    // would keep waiting.
    close(p[1]);
    if (pid < 0) {
      std::perror("fork");
      close(p[0]);
      continue;
    }
    fds.push_back(p[0]);
    pids.push_back(pid);
  }
  std::vector<std::string> pending(fds.size());
  int done = 0, open = int(fds.size());
  while (open > 0) {
    std::vector<pollfd> pf;
    for (int fd : fds)
      if (fd >= 0) pf.push_back({fd, POLLIN, 0});
    if (poll(pf.data(), pf.size(), -1) < 0) break;
    for (const pollfd& q : pf) {
      if (!(q.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const size_t k = size_t(std::find(fds.begin(), fds.end(), q.fd) - fds.begin());
      char buf[4096];
      const ssize_t n = read(q.fd, buf, sizeof buf);
      if (n <= 0) {
        close(q.fd);
        // The slot stays, so indexes into fds and pending still match.
        fds[k] = -1;
        --open;
        continue;
      }
      pending[k].append(buf, size_t(n));
      for (size_t nl; (nl = pending[k].find('\n')) != std::string::npos;) {
        const std::string l = pending[k].substr(0, nl);
        pending[k].erase(0, nl + 1);
        const size_t tab = l.find('\t');
        const int i = std::atoi(l.substr(0, tab).c_str());
        if (tab != std::string::npos && i >= 0 && i < count) lines[i] = l.substr(tab + 1);
        progress(++done, count);
      }
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "\nworker %d ended abnormally; its unfinished jobs have no result\n", int(pid));
  }
  return lines;
}
}  // namespace game
