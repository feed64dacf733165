#pragma once
// One writer per save file: an advisory lock (flock) on "<save>.lock" beside the save, held for
// as long as the process uses that save. A second process on the same save finds it taken and
// must not write. The lock belongs to the process: stores of one process that open the same save
// share it. The lock file stays in place (removing it would race with a process opening it).
#include <memory>
#include <string>

namespace engine {
class SaveLock {
 public:
  enum class Result {
    Held,            ///< this process holds the lock
    TakenElsewhere,  ///< another process holds it
    Failed,          ///< the lock file cannot be made or locked (see `err`)
  };
  /// Takes the lock for `savePath` without waiting. On Held, `lock` keeps it until the last
  /// holder in this process lets go. Creates the save's directory when needed.
  static Result acquire(const std::string& savePath, std::shared_ptr<SaveLock>& lock, std::string& err);
  /// The lock file of a save.
  static std::string lockPathFor(const std::string& savePath) { return savePath + ".lock"; }

  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();

 private:
  SaveLock(int fd, unsigned long long dev, unsigned long long ino) : fd_(fd), dev_(dev), ino_(ino) {}
  int fd_;
  unsigned long long dev_, ino_;
};
}  // namespace engine
