#pragma once
// Calls into the host activity (the Android activity that hosts the game): a public Java
// method of the current activity, called by name on the main thread, synchronously.
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {
using HostArg = std::variant<int, float, bool, std::string>;

/// A host call that failed (no host, no such method, the method threw). Nothing is left pending.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HostBridge {
 public:
  virtual ~HostBridge() = default;
  /// Calls the activity's method `method` with `args`; throws HostError on failure.
  virtual void callActivityMethod(const std::string& method, const std::vector<HostArg>& args) = 0;

  /// The installed bridge (a bridge with no host until one is installed: every call throws).
  static HostBridge& current();
  static void install(std::unique_ptr<HostBridge> b);
};
}  // namespace engine
