// Cost of one host call: the JNI bridge against a JVM in this process (class lookup, static
// field read, method lookup and call, every handle released), next to the desktop stand-in.
#include <benchmark/benchmark.h>

#include "host/CallAndroidUtil.h"
#include "platform/core/Log.h"
#include "platform/host/JavaVm.h"
#include "platform/host/JniHostBridge.h"
#include "platform/host/LinkOpener.h"
#include "platform/host/StandInHost.h"

namespace {
#ifdef ROOFTOP_JAVA_CLASSES
// The static is set by the first call and shared by the JNI benchmarks, so one JVM serves the
// whole process. Its start-up falls outside the timings, because each caller asks for it before
// its loop.
JavaVM_* vm() {
  static JavaVM_* v = [] {
    engine::JvmOptions o;
    o.classPath = ROOFTOP_JAVA_CLASSES;
    o.extra = {"-Xmx64m"};
    return engine::startJavaVm(o);
  }();
  return v;
}

engine::JniHostConfig config() {
  engine::JniHostConfig c;
  c.playerClass = "GamePlayer";
  // JNI signature form: L, the class name, then a semicolon, here for an Activity class in the
  // default package.
  c.activityFieldType = "LActivity;";
  return c;
}

void BM_JniCallNoArgs(benchmark::State& state) {
  engine::JniHostBridge bridge(vm(), config());
  for (auto _ : state) bridge.callActivityMethod("chaping", {});
}
BENCHMARK(BM_JniCallNoArgs);

void BM_JniCallFourArgs(benchmark::State& state) {
  engine::JniHostBridge bridge(vm(), config());
  // Built once before the loop, so the timing leaves out making the vector and its string.
  const std::vector<engine::HostArg> args{std::string("比赛 7/100"), 42, 0.5f, true};
  for (auto _ : state) bridge.callActivityMethod("report", args);
}
BENCHMARK(BM_JniCallFourArgs);

// The catch sits inside the loop, so each HostError is swallowed and its throw and unwinding count
// towards the iteration's time.
void BM_JniCallMissingMethod(benchmark::State& state) {
  engine::JniHostBridge bridge(vm(), config());
  for (auto _ : state) {
    try {
      bridge.callActivityMethod("nosuchmethod", {});
    } catch (const engine::HostError&) {
    }
  }
}
BENCHMARK(BM_JniCallMissingMethod);

void BM_CallAndroidUtilOverJni(benchmark::State& state) {
  engine::HostBridge::install(std::make_unique<engine::JniHostBridge>(vm(), config()));
  for (auto _ : state) game::CallAndroidUtil::GetInstance().CallAndroid("chaping", {});
  // The installed bridge is reached without being passed in, so it would otherwise outlast this
  // function.
  engine::HostBridge::install(nullptr);
}
BENCHMARK(BM_CallAndroidUtilOverJni);
#endif

// Calls its own host object directly, with nothing installed, and needs no Java classes to build.
void BM_StandInCall(benchmark::State& state) {
  engine::StandInHost host(engine::StandInHost::Mode::Window);
  for (auto _ : state) host.callActivityMethod("chaping", {});
}
BENCHMARK(BM_StandInCall);

void BM_LinkCheck(benchmark::State& state) {
  const std::string url = "https://play.example.com/store/apps/details?id=com.studio.rooftop&hl=en";
  // DoNotOptimize keeps the unused result alive, so the compiler can't drop the check.
  for (auto _ : state) benchmark::DoNotOptimize(engine::linkAllowed(url));
}
BENCHMARK(BM_LinkCheck);
}  // namespace

BENCHMARK_MAIN();
