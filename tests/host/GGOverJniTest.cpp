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
#include "support/TestJvm.h"

namespace {
using Vm = testsupport::TestJvm;
// The counter is a static Java field that keeps its value between calls, so callers compare a
// before and an after value.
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
  // The static field keeps the object alive by itself, so the local references can go.
  env->SetStaticObjectField(player, env->GetStaticFieldID(player, "currentActivity", "LActivity;"), plain);
  env->DeleteLocalRef(plain);
  env->DeleteLocalRef(activity);
  env->DeleteLocalRef(player);
}

TEST(GGOverJni, TwoPressesTwoCallsThenAMissingMethodFails) {
  Vm& vm = Vm::get();
  // Marks the JVM output so far, so that only what this test causes is searched below.
  const size_t outputBefore = vm.mark();
  engine::Log::setEcho(false);
  engine::Log::clear();
  engine::JniHostConfig cfg;
  cfg.playerClass = "GamePlayer";
  cfg.activityFieldType = "LActivity;";
  engine::HostBridge::install(std::make_unique<engine::JniHostBridge>(vm.vm(), cfg));
  game::CallAndroidUtil::SetInstance(nullptr);

  engine::World world;
  game::GG& gg = world.createObject("GGButton").add<game::GG>();
  const int before = chapingCalls(vm.env());
  gg.gg();
  gg.gg();
  EXPECT_EQ(chapingCalls(vm.env()), before + 2);
  EXPECT_EQ(engine::Log::count("111"), 2u);

  // Swapped after the bridge was installed and used: the throw below needs the bridge to look up
  // the current activity at the call, not keep the earlier one.
  useActivityWithoutChaping(vm.env());
  EXPECT_THROW(gg.gg(), engine::HostError);
  // Still 2 from the earlier presses: the failed one logs nothing.
  EXPECT_EQ(engine::Log::count("111"), 2u);
  // The failed method lookup raises a Java exception; it must be cleared by the time HostError
  // arrives, as most JNI calls are not allowed while one is pending.
  EXPECT_FALSE(vm.env()->ExceptionCheck());
  const std::string output = vm.since(outputBefore);
  // The JNI checker reports misuse as WARNING lines, not as failures, so the text has to be
  // searched.
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  engine::HostBridge::install(nullptr);
}
}  // namespace
