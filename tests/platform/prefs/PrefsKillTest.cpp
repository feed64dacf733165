// Durability under SIGKILL: a child process writes a burst of values every frame and flushes at
// the end of it, as the World does; the parent kills it at random moments, many times. After each
// kill the file must read back cleanly with every value from one single frame, never older than
// the last frame the child reported as flushed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/TempDir.h"

using engine::Log;
using engine::Prefs;

namespace {
constexpr int kIntKeys = 8;

std::string intKey(int k) { return "K" + std::to_string(k); }
int intValue(int frame, int k) { return frame * (k + 1) - k; }
float floatValue(int frame) { return static_cast<float>(frame) * 0.25f + 0.1f; }

// Runs in the child: continues from the stored frame, one burst and one flush per frame,
// reporting each flushed frame number down the pipe. Never returns.
[[noreturn]] void writeFrames(const std::string& path, int report) {
  try {
    Log::setEcho(false);
    Prefs p;
    p.open(path);
    int frame = p.getInt("Frame", 0);
    for (;;) {
      ++frame;
      p.setInt("Frame", frame);
      for (int k = 0; k < kIntKeys; ++k) p.setInt(intKey(k), intValue(frame, k));
      p.setFloat("F", floatValue(frame));
      p.flush();
      if (p.dirty() || ::write(report, &frame, sizeof frame) != sizeof frame) ::_exit(3);
    }
  } catch (...) {
    ::_exit(4);
  }
}

TEST(PrefsDurability, SigkillMidBurstLeavesOldOrNewValues) {
  prefs_test::TempDir tmp;
  const std::string path = tmp.file("prefs.json");
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  const int kills = 200;
  int lastSeen = 0, staleTemps = 0, killedBeforeAnyReport = 0;
  auto start = std::chrono::steady_clock::now();

  for (int run = 0; run < kills; ++run) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      writeFrames(path, fds[1]);
    }
    ::close(fds[1]);
    // Odd runs let the child flush one frame first, so that kills also land well inside the
    // write loop on slow builds; even runs may hit it while it is still opening the file.
    int reported = -1, f = 0;
    if (run % 2 == 1) ASSERT_EQ(::read(fds[0], &reported, sizeof reported), (ssize_t)sizeof reported);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;

    while (::read(fds[0], &f, sizeof f) == sizeof f) reported = f;
    ::close(fds[0]);
    if (reported < 0) ++killedBeforeAnyReport;
    staleTemps += !tmp.namesStartingWith("prefs.json.tmp-").empty();

    Log::clear();
    Prefs p;
    p.open(path);
    ASSERT_TRUE(Log::tail().empty()) << "run " << run << ": " << Log::tail()[0];
    ASSERT_TRUE(tmp.namesStartingWith("prefs.json.bad-").empty());
    int frame = p.getInt("Frame", 0);
    // Durable: every reported flush is on disk; at most one more frame got in before the kill.
    ASSERT_GE(frame, std::max(lastSeen, reported)) << "run " << run;
    ASSERT_LE(frame, std::max(lastSeen, reported) + 1) << "run " << run;
    // Atomic: all values come from that one frame (or are absent before the first flush).
    for (int k = 0; k < kIntKeys; ++k)
      ASSERT_EQ(p.getInt(intKey(k), -1), frame == 0 ? -1 : intValue(frame, k)) << "run " << run << " key " << k;
    ASSERT_EQ(p.getFloat("F", -1.0f), frame == 0 ? -1.0f : floatValue(frame)) << "run " << run;
    lastSeen = frame;
  }
  EXPECT_GT(lastSeen, 0) << "the child never flushed a frame";
  EXPECT_TRUE(tmp.namesStartingWith("prefs.json.tmp-").empty());  // opening removed leftovers
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("frames", lastSeen);
  RecordProperty("kills_mid_write", staleTemps);
  std::printf("%d kills in %.2f s: %d frames flushed in total, %d kills left a half-written temp file, "
              "%d came before the first flush\n",
              kills, seconds, lastSeen, staleTemps, killedBeforeAnyReport);
}
}  // namespace
