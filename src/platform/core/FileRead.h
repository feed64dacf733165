#pragma once
// Reading a data file whole (scenes, templates, scripts, saves): regular files only, up to a
// size limit. A FIFO would block the game forever and /dev/zero would grow without end; both are
// refused with a message instead.
#include <cstddef>
#include <string>

namespace engine {
/// 64 MiB: far above any scene, template or script file, far below what hurts.
inline constexpr size_t kMaxDataFileBytes = size_t(64) << 20;

enum class FileReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

/// Reads `path` into `out`. On failure `error` says why in a few words ("no such file",
/// "not a regular file", "larger than 64 MiB", or the system's reason).
FileReadStatus readDataFile(const std::string& path, std::string& out, std::string& error,
                            size_t maxBytes = kMaxDataFileBytes);
}  // namespace engine
