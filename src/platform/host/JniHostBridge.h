#pragma once
// The host bridge over JNI: each call finds the engine's Java player class, reads its static
// field holding the current activity, and calls the named public method of that activity
// (a private, protected or package method is refused).
// Nothing is cached between calls; every local reference is released on every path, and a Java
// exception never stays pending (it becomes a HostError).
#include <string>
#include <vector>

#include "platform/host/HostBridge.h"

struct JavaVM_;

namespace engine {
struct JniHostConfig {
  /// Binary name of the player class in JNI form ("pkg/Name"). The desktop tests use "GamePlayer".
  std::string playerClass = "GamePlayer";
  /// Static field of the player class that holds the current activity.
  std::string activityField = "currentActivity";
  /// JNI type of that field as declared in the player class.
  std::string activityFieldType = "Landroid/app/Activity;";
};

class JniHostBridge : public HostBridge {
 public:
  /// `vm` must outlive the bridge. Calls come from the main thread; a thread not attached to the
  /// VM is attached for the call and detached after it.
  JniHostBridge(JavaVM_* vm, JniHostConfig config);
  /// Calls `method` on the current activity; the Java signature follows the arguments:
  /// int -> I, float -> F, bool -> Z, string -> java.lang.String, returning void.
  void callActivityMethod(const std::string& method, const std::vector<HostArg>& args) override;

  /// The JNI method signature for `args`, e.g. "(ILjava/lang/String;)V"; "()V" for none.
  static std::string signatureFor(const std::vector<HostArg>& args);
  const JniHostConfig& config() const { return config_; }

 private:
  JavaVM_* vm_;
  JniHostConfig config_;
};

/// UTF-8 to UTF-16 for java.lang.String; malformed sequences become U+FFFD.
std::u16string utf8ToUtf16(const std::string& s);
}  // namespace engine
