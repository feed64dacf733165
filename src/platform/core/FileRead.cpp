/*
 * Reads one whole regular file into a string and reports failure as a status plus a short message.
 * The descriptor is checked before any byte is read, then read to its end, with the size limit
 * enforced both times. A failed call leaves the output empty, while a successful one does not
 * touch the message.
 */
#include "platform/core/FileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {
// Whole multiples of 2^20 print in MiB, so 67108864 gives "64 MiB" while 1000 gives "1000 bytes".
std::string sizeText(size_t bytes) {
  return bytes % (size_t(1) << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}
}  // namespace

FileReadStatus readDataFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  out.clear();
  // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    error = e == ENOENT ? "no such file" : std::strerror(e);
    return e == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    ::close(fd);
    return FileReadStatus::NotRegular;
  }
  if (size_t(st.st_size) > maxBytes) {
    error = "larger than " + sizeText(maxBytes);
    ::close(fd);
    return FileReadStatus::TooLarge;
  }
  out.reserve(size_t(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data arrived, so the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      out.clear();
      return FileReadStatus::Failed;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > maxBytes) {  // the file grew while being read
      error = "larger than " + sizeText(maxBytes);
      ::close(fd);
      out.clear();
      return FileReadStatus::TooLarge;
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return FileReadStatus::Ok;
}
}  // namespace engine
