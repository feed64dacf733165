#include "platform/prefs/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace engine {
namespace {
using Key = std::pair<unsigned long long, unsigned long long>;  // device, inode of the lock file

// The locks this process holds, by lock file; a flock is per open file, so a second open of the
// same file in this process must share the first one instead of locking again.
std::mutex g_mutex;
// Never destroyed: a store that is itself a static may let go of its lock during exit.
std::map<Key, std::weak_ptr<SaveLock>>& held() {
  static auto* m = new std::map<Key, std::weak_ptr<SaveLock>>;
  return *m;
}
}  // namespace

SaveLock::Result SaveLock::acquire(const std::string& savePath, std::shared_ptr<SaveLock>& lock,
                                   std::string& err) {
  lock.reset();
  const std::string lockPath = lockPathFor(savePath);
  auto parent = std::filesystem::path(savePath).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    err = "cannot create directory " + parent.string() + ": " + ec.message();
    return Result::Failed;
  }
  // Read-only is enough for flock, and opens an existing lock file on a read-only disk too.
  int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = "cannot open " + lockPath + ": " + std::strerror(errno);
    return Result::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = "cannot stat " + lockPath + ": " + std::strerror(errno);
    ::close(fd);
    return Result::Failed;
  }
  const Key key{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};

  std::lock_guard<std::mutex> guard(g_mutex);
  if (auto it = held().find(key); it != held().end())
    if (auto mine = it->second.lock()) {
      ::close(fd);
      lock = std::move(mine);
      return Result::Held;
    }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::TakenElsewhere;
    err = "cannot lock " + lockPath + ": " + std::strerror(e);
    return Result::Failed;
  }
  lock.reset(new SaveLock(fd, key.first, key.second));
  held()[key] = lock;
  return Result::Held;
}

SaveLock::~SaveLock() {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto it = held().find({dev_, ino_});
  if (it != held().end() && it->second.expired()) held().erase(it);
  ::close(fd_);  // releases the flock
}
}  // namespace engine
