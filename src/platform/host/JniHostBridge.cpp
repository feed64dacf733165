#include "platform/host/JniHostBridge.h"

#include <jni.h>

#include <memory>

namespace engine {
namespace {
/// A JNI local reference deleted when it goes out of scope (declared in the order handles are
/// made, so they are released in reverse: activity before class).
class LocalRef {
 public:
  LocalRef(JNIEnv* env, jobject o) : env_(env), o_(o) {}
  ~LocalRef() {
    if (o_) env_->DeleteLocalRef(o_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  LocalRef(LocalRef&& other) noexcept : env_(other.env_), o_(other.o_) { other.o_ = nullptr; }
  jobject get() const { return o_; }

 private:
  JNIEnv* env_;
  jobject o_;
};

/// Takes and clears the pending exception (if any) and returns its text.
std::string takeException(JNIEnv* env) {
  jthrowable ex = env->ExceptionOccurred();
  if (!ex) return "";
  env->ExceptionClear();
  LocalRef exRef(env, ex);
  std::string text = "Java exception";
  LocalRef throwable(env, env->FindClass("java/lang/Throwable"));
  if (!throwable.get()) {
    env->ExceptionClear();
    return text;
  }
  jmethodID toString = env->GetMethodID(static_cast<jclass>(throwable.get()), "toString", "()Ljava/lang/String;");
  if (!toString) {
    env->ExceptionClear();
    return text;
  }
  LocalRef str(env, env->CallObjectMethod(ex, toString));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return text;
  }
  if (!str.get()) return text;
  const char* chars = env->GetStringUTFChars(static_cast<jstring>(str.get()), nullptr);
  if (!chars) {
    env->ExceptionClear();
    return text;
  }
  text = chars;
  env->ReleaseStringUTFChars(static_cast<jstring>(str.get()), chars);
  return text;
}

/// Throws HostError with `what` and the text of the pending exception (which is cleared).
[[noreturn]] void fail(JNIEnv* env, const std::string& what) {
  std::string ex = takeException(env);
  throw HostError(ex.empty() ? what : what + ": " + ex);
}

bool plainJavaName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!ok) return false;
  }
  return !(s[0] >= '0' && s[0] <= '9');
}

/// The calling thread's JNI environment. A thread that is not attached to the VM is attached for
/// the one call and detached again when the call ends (a thread that exits while attached would
/// keep the VM from shutting down).
class ThreadEnv {
 public:
  explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
    if (!vm) throw HostError("no Java VM");
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
      rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr);
      attached_ = rc == JNI_OK;
    }
    if (rc != JNI_OK || !env_) throw HostError("cannot attach this thread to the Java VM");
  }
  ~ThreadEnv() {
    if (attached_) vm_->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;
  JNIEnv* get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

/// True when the method is declared public (asked through java.lang.reflect: GetMethodID finds
/// private, protected and package methods as well).
bool isPublic(JNIEnv* env, jclass cls, jmethodID mid, const std::string& what) {
  LocalRef reflected(env, env->ToReflectedMethod(cls, mid, JNI_FALSE));
  if (!reflected.get()) fail(env, "cannot inspect " + what);
  LocalRef methodClass(env, env->FindClass("java/lang/reflect/Method"));
  if (!methodClass.get()) fail(env, "cannot inspect " + what);
  jmethodID getModifiers = env->GetMethodID(static_cast<jclass>(methodClass.get()), "getModifiers", "()I");
  if (!getModifiers) fail(env, "cannot inspect " + what);
  const jint modifiers = env->CallIntMethod(reflected.get(), getModifiers);
  if (env->ExceptionCheck()) fail(env, "cannot inspect " + what);
  LocalRef modifierClass(env, env->FindClass("java/lang/reflect/Modifier"));
  if (!modifierClass.get()) fail(env, "cannot inspect " + what);
  auto mc = static_cast<jclass>(modifierClass.get());
  jmethodID isPublicFn = env->GetStaticMethodID(mc, "isPublic", "(I)Z");
  if (!isPublicFn) fail(env, "cannot inspect " + what);
  const jboolean pub = env->CallStaticBooleanMethod(mc, isPublicFn, modifiers);
  if (env->ExceptionCheck()) fail(env, "cannot inspect " + what);
  return pub == JNI_TRUE;
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static const char32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < minFor[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

JniHostBridge::JniHostBridge(JavaVM_* vm, JniHostConfig config) : vm_(vm), config_(std::move(config)) {}

std::string JniHostBridge::signatureFor(const std::vector<HostArg>& args) {
  std::string sig = "(";
  for (const HostArg& a : args) {
    switch (a.index()) {
      case 0: sig += 'I'; break;
      case 1: sig += 'F'; break;
      case 2: sig += 'Z'; break;
      default: sig += "Ljava/lang/String;"; break;
    }
  }
  return sig + ")V";
}

void JniHostBridge::callActivityMethod(const std::string& method, const std::vector<HostArg>& args) {
  if (!plainJavaName(method)) throw HostError("'" + method + "' is not a Java method name");
  ThreadEnv threadEnv(vm_);  // declared first: detaches (if it attached) after every LocalRef is gone
  JNIEnv* env = threadEnv.get();
  // Another piece of code left an exception pending: no JNI call may be made over it. It is
  // reported (and cleared) and the host method is not called.
  if (env->ExceptionCheck()) fail(env, "a Java exception was pending before the host call; " + method + " not called");

  // 1. The player class.
  LocalRef playerClass(env, env->FindClass(config_.playerClass.c_str()));
  if (!playerClass.get()) fail(env, "no host player class '" + config_.playerClass + "'");
  auto cls = static_cast<jclass>(playerClass.get());

  // 2. The current activity from the class's static field.
  jfieldID field = env->GetStaticFieldID(cls, config_.activityField.c_str(), config_.activityFieldType.c_str());
  if (!field)
    fail(env, "host player class '" + config_.playerClass + "' has no static field '" + config_.activityField +
                  "' of type " + config_.activityFieldType);
  LocalRef activity(env, env->GetStaticObjectField(cls, field));
  if (env->ExceptionCheck()) fail(env, "cannot read the current activity");
  if (!activity.get()) throw HostError("no current host activity ('" + config_.activityField + "' is null)");

  // 3. The method, by name, on the activity's own class.
  LocalRef activityClass(env, env->GetObjectClass(activity.get()));
  if (!activityClass.get()) fail(env, "cannot get the host activity's class");
  const std::string sig = signatureFor(args);
  jmethodID mid = env->GetMethodID(static_cast<jclass>(activityClass.get()), method.c_str(), sig.c_str());
  if (!mid) fail(env, "host activity has no method " + method + sig);
  if (!isPublic(env, static_cast<jclass>(activityClass.get()), mid, method + sig))
    throw HostError("host activity's method " + method + sig + " is not public");

  std::vector<LocalRef> strings;
  strings.reserve(args.size());
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const HostArg& a = args[i];
    if (auto* v = std::get_if<int>(&a)) values[i].i = *v;
    else if (auto* v = std::get_if<float>(&a)) values[i].f = *v;
    else if (auto* v = std::get_if<bool>(&a)) values[i].z = *v ? JNI_TRUE : JNI_FALSE;
    else {
      std::u16string u = utf8ToUtf16(std::get<std::string>(a));
      jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
      if (!s) fail(env, "cannot make a Java string for argument " + std::to_string(i));
      strings.emplace_back(env, s);
      values[i].l = s;
    }
  }

  env->CallVoidMethodA(activity.get(), mid, values.empty() ? nullptr : values.data());
  if (env->ExceptionCheck()) fail(env, "host method " + method + " threw");
  // 4. The LocalRefs release the strings, the activity's class, the activity, then the player class.
}
}  // namespace engine
