// GG's interstitial request through the real JNI bridge, against the desktop Java host
// (a JVM in this process under -Xcheck:jni).
#include <jni.h>

#include <gtest/gtest.h>

#include <mutex>

#include "host/CallAndroidUtil.h"
#include "host/GG.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/host/JavaVm.h"
#include "platform/host/JniHostBridge.h"

namespace {
struct Vm {
  JavaVM* vm = nullptr;
  std::mutex m;
  std::string output;
  static Vm& get() {
    static Vm v;
    return v;
  }
  Vm() {
    engine::JvmOptions o;
    o.classPath = ROOFTOP_JAVA_CLASSES;
    o.checkJni = true;
    o.extra = {"-Xmx64m"};
    o.output = [this](std::string_view s) {
      std::lock_guard<std::mutex> lock(m);
      output.append(s);
    };
    vm = engine::startJavaVm(o);
  }
  JNIEnv* env() {
    JNIEnv* e = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
  }
};

int chapingCalls(JNIEnv* env) {
  jclass c = env->FindClass("HostActivity");
  int v = env->GetStaticIntField(c, env->GetStaticFieldID(c, "chapingCalls", "I"));
  env->DeleteLocalRef(c);
  return v;
}

/// Makes GamePlayer.currentActivity a plain Activity, which has no "chaping".
void useActivityWithoutChaping(JNIEnv* env) {
  jclass player = env->FindClass("GamePlayer");
  jclass activity = env->FindClass("Activity");
  jobject plain = env->NewObject(activity, env->GetMethodID(activity, "<init>", "()V"));
  env->SetStaticObjectField(player, env->GetStaticFieldID(player, "currentActivity", "LActivity;"), plain);
  env->DeleteLocalRef(plain);
  env->DeleteLocalRef(activity);
  env->DeleteLocalRef(player);
}

TEST(GGOverJni, TwoPressesTwoCallsThenAMissingMethodFails) {
  Vm& vm = Vm::get();
  engine::Log::setEcho(false);
  engine::Log::clear();
  engine::JniHostConfig cfg;
  cfg.playerClass = "GamePlayer";
  cfg.activityFieldType = "LActivity;";
  engine::HostBridge::install(std::make_unique<engine::JniHostBridge>(vm.vm, cfg));
  game::CallAndroidUtil::SetInstance(nullptr);

  engine::World world;
  game::GG& gg = world.createObject("GGButton").add<game::GG>();
  const int before = chapingCalls(vm.env());
  gg.gg();
  gg.gg();
  EXPECT_EQ(chapingCalls(vm.env()), before + 2);
  EXPECT_EQ(engine::Log::count("111"), 2u);

  useActivityWithoutChaping(vm.env());
  EXPECT_THROW(gg.gg(), engine::HostError);
  EXPECT_EQ(engine::Log::count("111"), 2u);
  EXPECT_FALSE(vm.env()->ExceptionCheck());
  {
    std::lock_guard<std::mutex> lock(vm.m);
    EXPECT_EQ(vm.output.find("WARNING"), std::string::npos) << vm.output;
  }
  engine::HostBridge::install(nullptr);
}
}  // namespace
