#pragma once
// The one JVM a test process may create: started on first use under -Xcheck:jni with the compiled
// desktop Java host on its class path, its console output collected so tests can look for JNI
// warnings that appeared while they ran.
#include <jni.h>

#include <mutex>
#include <string>
#include <string_view>

#include "platform/host/JavaVm.h"

namespace testsupport {
class TestJvm {
 public:
  static TestJvm& get() {
    static TestJvm v;
    return v;
  }
  JavaVM* vm() const { return vm_; }
  JNIEnv* env() {
    JNIEnv* e = nullptr;
    vm_->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
  }
  /// Where the output stands now; since(mark()) is what came after.
  size_t mark() {
    std::lock_guard<std::mutex> lock(m_);
    return output_.size();
  }
  std::string since(size_t at) {
    std::lock_guard<std::mutex> lock(m_);
    return output_.substr(at);
  }

 private:
  TestJvm() {
    engine::JvmOptions o;
    o.classPath = ROOFTOP_JAVA_CLASSES;
    o.checkJni = true;
    o.extra = {"-Xmx64m", "-Xss1m"};
    o.output = [this](std::string_view s) {
      std::lock_guard<std::mutex> lock(m_);
      output_.append(s);
    };
    vm_ = engine::startJavaVm(o);
  }
  JavaVM* vm_ = nullptr;
  std::mutex m_;
  std::string output_;
};
}  // namespace testsupport
