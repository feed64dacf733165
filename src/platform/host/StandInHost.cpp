#include "platform/host/StandInHost.h"

#include <chrono>

#include "platform/core/Log.h"

namespace engine {
namespace {
double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

StandInHost::StandInHost(Mode mode, std::function<double()> now)
    : mode_(mode), now_(now ? std::move(now) : std::function<double()>(monotonicSeconds)) {}

void StandInHost::callActivityMethod(const std::string& method, const std::vector<HostArg>& args) {
  if (method != "chaping") throw HostError("stand-in host has no method '" + method + "'");
  if (!args.empty()) throw HostError("stand-in host: 'chaping' takes no arguments");
  ++requests_;
  if (mode_ == Mode::Simulator) {
    Log::write("[host] interstitial shown (stand-in)");
  } else {
    until_ = now_() + kInterstitialSeconds;
  }
}

StandInHost* StandInHost::installed() { return dynamic_cast<StandInHost*>(&HostBridge::current()); }
}  // namespace engine
