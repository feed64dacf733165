#pragma once
// Finding or starting the Java VM that the JNI host bridge talks to. On Android the process
// already runs one; on the desktop a VM of the build's JDK is loaded into the process (tests,
// benchmarks). A process can create a VM only once.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct JavaVM_;

namespace engine {
struct JvmOptions {
  /// -Djava.class.path (colon-separated directories or jars).
  std::string classPath;
  /// Adds -Xcheck:jni: the VM reports every misuse of the JNI through `output`.
  bool checkJni = false;
  /// Further VM options, e.g. "-Xmx64m".
  std::vector<std::string> extra;
  /// Receives the VM's own diagnostic text (warnings, -Xcheck:jni reports), in pieces as the VM
  /// writes them, possibly from VM threads. Empty: the VM writes to the process's stdout/stderr.
  std::function<void(std::string_view)> output;
};

/// The VM already running in this process (Android's, or one started earlier), else nullptr.
JavaVM_* existingJavaVm();

/// Starts a VM in this process from the JDK's libjvm (desktop). The calling thread is attached.
/// Throws HostError when libjvm cannot be loaded, a VM already exists, or start-up fails.
JavaVM_* startJavaVm(const JvmOptions& options);

/// Path of the libjvm that startJavaVm loads.
std::string libjvmPath();
}  // namespace engine

namespace engine {
/// Records the VM handed to the library (Android: from JNI_OnLoad); existingJavaVm returns it.
void rememberJavaVm(JavaVM_* vm);
}  // namespace engine
