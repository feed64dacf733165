// The JNI host bridge against a real JVM started in this process under -Xcheck:jni.
// A process can create only one VM, so every test shares it; each test checks the VM's output
// that appeared while it ran.
#include <jni.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "platform/host/JavaVm.h"
#include "platform/host/JniHostBridge.h"
#include "support/TestJvm.h"

namespace {
using Vm = testsupport::TestJvm;
using engine::HostArg;
using engine::HostError;
using engine::JniHostBridge;
using engine::JniHostConfig;

// Calls Java methods through the bridge and judges them by their effects on static fields of the
// Java test classes, read back over plain JNI. The fixture gives each test its own bridge, marks
// the VM's output before the body runs and afterwards looks for a pending exception or a VM
// complaint past that mark. Java statics outlive a test because the VM is shared, so call counts
// are mostly compared with a value taken at the start. Signature building, string conversion and
// VM start-up are tested without the fixture.
JniHostConfig testConfig() {
  JniHostConfig c;
  c.playerClass = "GamePlayer";
  c.activityFieldType = "LActivity;";
  return c;
}

// The field must be a static int, since "I" is part of the lookup. The class reference is deleted
// by hand because a native thread that never returns to Java gets no automatic release of local
// references.
int staticInt(JNIEnv* env, const char* cls, const char* name) {
  jclass c = env->FindClass(cls);
  EXPECT_NE(c, nullptr);
  jfieldID f = env->GetStaticFieldID(c, name, "I");
  int v = env->GetStaticIntField(c, f);
  env->DeleteLocalRef(c);
  return v;
}

// The characters are copied into `out` before they are released, as the pointer is not valid
// afterwards. JNI hands out modified UTF-8, which matches standard UTF-8 for the characters
// compared here.
std::string staticString(JNIEnv* env, const char* cls, const char* name) {
  jclass c = env->FindClass(cls);
  jfieldID f = env->GetStaticFieldID(c, name, "Ljava/lang/String;");
  auto s = static_cast<jstring>(env->GetStaticObjectField(c, f));
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out = chars;
  env->ReleaseStringUTFChars(s, chars);
  env->DeleteLocalRef(s);
  env->DeleteLocalRef(c);
  return out;
}

/// Swaps GamePlayer.currentActivity for the test's duration.
struct ActivitySwap {
  JNIEnv* env;
  jclass cls;
  jfieldID field;
  jobject saved;
  ActivitySwap(JNIEnv* e, jobject replacement) : env(e) {
    cls = env->FindClass("GamePlayer");
    field = env->GetStaticFieldID(cls, "currentActivity", "LActivity;");
    // A global reference keeps the old activity alive while the static field no longer points to
    // it.
    saved = env->NewGlobalRef(env->GetStaticObjectField(cls, field));
    env->SetStaticObjectField(cls, field, replacement);
  }
  // The field gets its activity back before the global reference is dropped, so the object is
  // reachable throughout.
  ~ActivitySwap() {
    env->SetStaticObjectField(cls, field, saved);
    env->DeleteGlobalRef(saved);
    env->DeleteLocalRef(cls);
  }
};

class JniHost : public ::testing::Test {
 protected:
  // Runs after the bridge member is constructed, so the mark leaves out anything printed during
  // construction.
  void SetUp() override { at_ = Vm::get().mark(); }
  void TearDown() override {
    EXPECT_FALSE(Vm::get().env()->ExceptionCheck()) << "a Java exception was left pending";
    std::string out = Vm::get().since(at_);
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_EQ(out.find("FATAL"), std::string::npos) << out;
  }
  JNIEnv* env() { return Vm::get().env(); }
  JniHostBridge bridge{Vm::get().vm(), testConfig()};
  size_t at_ = 0;
};

TEST_F(JniHost, CallReachesTheActivityEveryTime) {
  // The baseline makes the test independent of calls made by earlier tests in the same VM. The
  // second call covers whatever state the first one leaves in the bridge.
  const int before = staticInt(env(), "HostActivity", "chapingCalls");
  bridge.callActivityMethod("chaping", {});
  bridge.callActivityMethod("chaping", {});
  EXPECT_EQ(staticInt(env(), "HostActivity", "chapingCalls"), before + 2);
}

TEST_F(JniHost, ArgumentsArriveAsJavaValues) {
  // The text mixes ASCII with characters that take three bytes in UTF-8, so a wrong conversion
  // would change it. 0.5 is exact in binary and prints without rounding digits.
  bridge.callActivityMethod("report", {std::string("比赛 7/100"), 42, 0.5f, true});
  EXPECT_EQ(staticString(env(), "HostActivity", "lastArgs"), "比赛 7/100|42|0.5|true");
}

TEST_F(JniHost, FailuresBecomeHostErrorsWithNothingPending) {
  struct Case {
    const char* what;
    std::string method;
    std::vector<HostArg> args;
    const char* messagePart;
  };
  // The arguments decide the signature: {1} gives (I)V, so a method that exists only without
  // parameters is reported as missing. The last case must fail on its name, before any lookup.
  const Case cases[] = {
      {"missing method", "nosuchmethod", {}, "no method nosuchmethod()V"},
      {"wrong arguments", "chaping", {1}, "no method chaping(I)V"},
      {"throwing method", "boom", {}, "IllegalStateException: host failed on purpose"},
      {"not a Java name", "chaping()V", {}, "not a Java method name"},
  };
  // One bridge serves all cases, so each call also shows that the failure before it did no lasting
  // harm.
  for (const Case& c : cases) {
    try {
      bridge.callActivityMethod(c.method, c.args);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_FALSE(env()->ExceptionCheck()) << c.what;
  }
}

TEST_F(JniHost, OnlyPublicMethodsAreReached) {
  // JNI lookups ignore Java access modifiers and would find these methods, so the refusal has to
  // come from the bridge itself.
  for (const char* m : {"hiddenPrivate", "hiddenProtected", "hiddenPackage"}) {
    try {
      bridge.callActivityMethod(m, {});
      ADD_FAILURE() << m << ": no error";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("is not public"), std::string::npos) << m << ": " << e.what();
    }
    EXPECT_FALSE(env()->ExceptionCheck()) << m;
  }
  // Compared with zero and not with a baseline: no hidden method may have run at any time in this
  // process.
  EXPECT_EQ(staticInt(env(), "HostActivity", "hiddenCalls"), 0);
}

TEST_F(JniHost, PendingExceptionIsReportedAndTheMethodNotCalled) {
  const int before = staticInt(env(), "HostActivity", "chapingCalls");
  jclass ise = env()->FindClass("java/lang/IllegalStateException");
  ASSERT_EQ(env()->ThrowNew(ise, "left over by other code"), 0);
  // DeleteLocalRef is one of the few JNI functions that may be called while an exception is
  // pending.
  env()->DeleteLocalRef(ise);
  try {
    bridge.callActivityMethod("chaping", {});
    ADD_FAILURE() << "no error with an exception pending";
  } catch (const HostError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("pending before the host call"), std::string::npos) << what;
    EXPECT_NE(what.find("left over by other code"), std::string::npos) << what;
  }
  // Reporting the exception also clears it, otherwise the next call could not go through.
  EXPECT_FALSE(env()->ExceptionCheck());
  EXPECT_EQ(staticInt(env(), "HostActivity", "chapingCalls"), before);
  bridge.callActivityMethod("chaping", {});  // and the next call works
  EXPECT_EQ(staticInt(env(), "HostActivity", "chapingCalls"), before + 1);
}

TEST_F(JniHost, ThreadNotAttachedIsAttachedForTheCallAndDetachedAfter) {
  const int before = staticInt(env(), "HostActivity", "chapingCalls");
  JavaVM* vm = Vm::get().vm();
  jint envBefore = 0, envAfter = 0;
  std::string error;
  std::thread t([&] {
    JNIEnv* e = nullptr;
    envBefore = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    try {
      bridge.callActivityMethod("chaping", {});
      // The last call on this thread fails on purpose, so the state read afterwards shows that a
      // throwing call detaches too.
      EXPECT_THROW(bridge.callActivityMethod("boom", {}), HostError);
    } catch (const std::exception& ex) {
      // An exception leaving a thread function would end the process, so its text is carried out
      // and checked after the join.
      error = ex.what();
    }
    envAfter = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
  });
  t.join();
  EXPECT_EQ(envBefore, JNI_EDETACHED);
  EXPECT_EQ(error, "");
  EXPECT_EQ(envAfter, JNI_EDETACHED) << "the bridge left the thread attached";
  EXPECT_EQ(staticInt(env(), "HostActivity", "chapingCalls"), before + 1);
}

TEST_F(JniHost, MissingHostFails) {
  // No such player class.
  JniHostConfig noClass = testConfig();
  // The bridge is constructed outside the expectation: a bad class name must surface at the call,
  // not in the constructor.
  noClass.playerClass = "NoSuchPlayer";
  JniHostBridge b1(Vm::get().vm(), noClass);
  EXPECT_THROW(b1.callActivityMethod("chaping", {}), HostError);
  EXPECT_FALSE(env()->ExceptionCheck());

  // The field is declared with another type than the bridge expects.
  JniHostConfig wrongField = testConfig();
  // JNI finds a field by name and type together, so the existing field is not found under this
  // type.
  wrongField.activityFieldType = "Landroid/app/Activity;";
  JniHostBridge b2(Vm::get().vm(), wrongField);
  EXPECT_THROW(b2.callActivityMethod("chaping", {}), HostError);
  EXPECT_FALSE(env()->ExceptionCheck());

  // No current activity.
  const int before = staticInt(env(), "HostActivity", "chapingCalls");
  {
    // The inner scope puts the real activity back for the tests that follow.
    ActivitySwap none(env(), nullptr);
    try {
      bridge.callActivityMethod("chaping", {});
      ADD_FAILURE() << "no error without an activity";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("no current host activity"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(staticInt(env(), "HostActivity", "chapingCalls"), before);
}

bool callProbe(JNIEnv* env, const char* method, const char* sig) {
  jclass probe = env->FindClass("Probe");
  EXPECT_NE(probe, nullptr);
  jmethodID m = env->GetStaticMethodID(probe, method, sig);
  bool result = false;
  // Index 2 is the return type only when there are no parameters: "()Z" has 'Z' there and "()V"
  // has 'V'. A signature with parameters would be misread.
  if (sig[2] == 'Z') result = env->CallStaticBooleanMethod(probe, m);
  else env->CallStaticVoidMethod(probe, m);
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(probe);
  return result;
}

TEST_F(JniHost, HandlesAreReleasedOnEveryPath) {
  // A local reference that the bridge keeps holds its object: the activity and the string
  // argument are only collected when every path released them.
  callProbe(env(), "useFreshActivity", "()V");
  // Each pass takes a plain success, a success with a string, a Java exception, an unknown method
  // and a signature that does not match.
  for (int i = 0; i < 3; ++i) {
    bridge.callActivityMethod("chaping", {});
    bridge.callActivityMethod("report", {std::string("x"), i, 1.f, false});
    EXPECT_THROW(bridge.callActivityMethod("boom", {}), HostError);
    EXPECT_THROW(bridge.callActivityMethod("nosuchmethod", {}), HostError);
    EXPECT_THROW(bridge.callActivityMethod("chaping", {1, std::string("y")}), HostError);
  }
  EXPECT_TRUE(callProbe(env(), "releasedAfterGc", "()Z"));
}

// The checks above rely on the VM's reports reaching the capture; this shows that they do.
TEST(JniCapture, SeesCheckJniWarnings) {
  // This test stays off the fixture, whose teardown would fail on the very warning provoked here.
  Vm& vm = Vm::get();
  JNIEnv* env = vm.env();
  const size_t at = vm.mark();
  jclass sys = env->FindClass("java/lang/System");
  jmethodID nanoTime = env->GetStaticMethodID(sys, "nanoTime", "()J");
  // Deliberate misuse: a call that may throw, then another JNI call without checking.
  env->CallStaticLongMethod(sys, nanoTime);
  env->GetStaticMethodID(sys, "nanoTime", "()J");
  env->ExceptionCheck();
  env->DeleteLocalRef(sys);
  EXPECT_NE(vm.since(at).find("without checking exceptions"), std::string::npos) << vm.since(at);
}

TEST(JniSignature, FollowsTheArguments) {
  EXPECT_EQ(JniHostBridge::signatureFor({}), "()V");
  EXPECT_EQ(JniHostBridge::signatureFor({1, 2.f, true, std::string("s")}), "(IFZLjava/lang/String;)V");
}

TEST(JniStrings, Utf8ToUtf16) {
  // Malformed input yields one U+FFFD for each bad byte: C0 AF gives two and ED A0 80 gives three.
  // The valid four-byte sequence is U+1F3C1, which becomes the two units D83C DFC1.
  EXPECT_EQ(engine::utf8ToUtf16("a名"), u"a名");
  EXPECT_EQ(engine::utf8ToUtf16("\xF0\x9F\x8F\x81"), u"\U0001F3C1");  // surrogate pair
  EXPECT_EQ(engine::utf8ToUtf16("a\xC3"), u"a\uFFFD");                // cut short
  EXPECT_EQ(engine::utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");        // overlong
  EXPECT_EQ(engine::utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(JavaVmStart, OnlyOncePerProcess) {
  // Makes sure a VM exists even when this test runs first or alone, so that the second start is
  // the one refused.
  Vm::get();
  EXPECT_NE(engine::existingJavaVm(), nullptr);
  EXPECT_THROW(engine::startJavaVm({}), HostError);
}
}  // namespace
