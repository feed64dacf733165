#pragma once
// The game's way into the host activity: calls one of its public Java methods by name.
// A plain class, not a component; its single instance lives for the whole process.
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostBridge.h"

namespace game {
class CallAndroidUtil {
 public:
  virtual ~CallAndroidUtil() = default;

  /// The single instance, made on first use (main thread only, so no lock).
  static CallAndroidUtil& GetInstance();
  /// Replaces the held instance (nullptr: the next GetInstance makes a fresh one).
  static void SetInstance(std::unique_ptr<CallAndroidUtil> instance);

  /// Calls the host activity's method `str` with `args` and returns when it returns.
  /// Catches nothing: a missing host, a missing method or a throwing method reach the caller
  /// as engine::HostError.
  virtual void CallAndroid(const std::string& str, const std::vector<engine::HostArg>& args);

 private:
  static std::unique_ptr<CallAndroidUtil> getInstance;
};
}  // namespace game
