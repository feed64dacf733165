/*
 * Finds the Java VM of this process, or loads libjvm and creates one. A remembered VM wins over
 * asking the JNI library, and a successful start is remembered, so later lookups return the same
 * pointer. Starting follows a fixed order: load the library, rule out a running VM, build the
 * options, set the output sink, then create the VM, which may write through the hook straight
 * away.
 */
#include "platform/host/JavaVm.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/host/HostBridge.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#ifndef ROOFTOP_JDK
#define ROOFTOP_JDK "/usr/lib/jvm/java-17-openjdk-amd64"
#endif

namespace engine {
namespace {
using CreateFn = jint (*)(JavaVM**, void**, void*);
using CreatedFn = jint (*)(JavaVM**, jsize, jsize*);

JavaVM* g_remembered = nullptr;
void* g_libjvm = nullptr;

// The VM may write from its own threads; the sink is set once, before the VM starts.
std::mutex g_outputMutex;
std::function<void(std::string_view)> g_output;

extern "C" jint JNICALL vmOutputHook(FILE* fp, const char* format, va_list args) {
  char buf[2048];
  va_list copy;
  va_copy(copy, args);
  // This pass measures as well as formats, and it consumes the copy so that args is still unread
  // if a second pass is needed. A result of 2047 fits together with its terminator; 2048 does not
  // and takes the larger buffer.
  int n = std::vsnprintf(buf, sizeof buf, format, copy);
  va_end(copy);
  if (n < 0) return n;
  std::lock_guard<std::mutex> lock(g_outputMutex);
  if (static_cast<size_t>(n) < sizeof buf) {
    g_output(std::string_view(buf, static_cast<size_t>(n)));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    g_output(big);
  }
  return n;
}

void* loadLibjvm() {
  if (!g_libjvm) {
    // RTLD_GLOBAL lets the RTLD_DEFAULT lookup in createdVmsFn find this library's symbols. A
    // failed load leaves the handle null, so the next call tries again.
    g_libjvm = dlopen(libjvmPath().c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!g_libjvm) {
      const char* err = dlerror();
      throw HostError("cannot load " + libjvmPath() + ": " + (err ? err : "unknown error"));
    }
  }
  return g_libjvm;
}

CreatedFn createdVmsFn() {
  if (auto* f = reinterpret_cast<CreatedFn>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"))) return f;
  if (g_libjvm) return reinterpret_cast<CreatedFn>(dlsym(g_libjvm, "JNI_GetCreatedJavaVMs"));
  return nullptr;
}
}  // namespace

std::string libjvmPath() { return std::string(ROOFTOP_JDK) + "/lib/server/libjvm.so"; }

void rememberJavaVm(JavaVM_* vm) { g_remembered = vm; }

JavaVM_* existingJavaVm() {
  if (g_remembered) return g_remembered;
  CreatedFn created = createdVmsFn();
  if (!created) return nullptr;
  JavaVM* vm = nullptr;
  jsize count = 0;
  // There is room for one VM only; a count of zero means the library is loaded but no VM has been
  // created.
  if (created(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
  return vm;
}

JavaVM_* startJavaVm(const JvmOptions& options) {
  void* lib = loadLibjvm();
  if (existingJavaVm()) throw HostError("a Java VM already runs in this process");
  auto create = reinterpret_cast<CreateFn>(dlsym(lib, "JNI_CreateJavaVM"));
  if (!create) throw HostError("libjvm has no JNI_CreateJavaVM");

  // Option strings must stay alive through JNI_CreateJavaVM.
  std::vector<std::string> texts;
  texts.push_back("-Djava.class.path=" + options.classPath);
  if (options.checkJni) texts.push_back("-Xcheck:jni");
  for (auto& e : options.extra) texts.push_back(e);
  std::vector<JavaVMOption> vmOptions;
  // The pointers are taken only after the last push_back into texts: growing that vector could
  // move the strings and leave earlier pointers dangling.
  for (auto& t : texts) vmOptions.push_back(JavaVMOption{const_cast<char*>(t.c_str()), nullptr});
  if (options.output) {
    {
      std::lock_guard<std::mutex> lock(g_outputMutex);
      g_output = options.output;
    }
    vmOptions.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmOutputHook)});
  }

#if defined(__SANITIZE_ADDRESS__)
  // The leak checker cannot walk a process once a JVM runs in it (it faults on the VM's guard
  // pages). Check for leaks now, which also skips the check at exit.
  __lsan_do_leak_check();
#endif

  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An option the VM does not recognize makes creation fail, and so ends in a HostError, instead
  // of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK) throw HostError("JNI_CreateJavaVM failed with code " + std::to_string(rc));
  g_remembered = vm;
  return vm;
}
}  // namespace engine
