/*
 * Answers the game's host requests on the desktop: a call is checked, counted and then, by an
 * injectable clock, either starts a timed showing or is declined. A showing is just a deadline in
 * `until_`, so nothing has to tick it down.
 */
#include "platform/host/StandInHost.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/gfx/Presentation.h"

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
  HostStandIn kind;
  if (!presentation().hostMethod(method, kind)) throw HostError("stand-in host has no method '" + method + "'");
  if (!args.empty()) throw HostError("stand-in host: '" + method + "' takes no arguments");
  ++requests_;
  if (mode_ == Mode::Simulator) {
    Log::write("[host] interstitial shown (stand-in)");
    return;
  }
  const double t = now_();
  // `shown_ > 0` lets the first request through, since `lastShown_` is still 0 then. After a
  // showing at 100 s, a request at 150 is skipped and one at 190 shows.
  if (shown_ > 0 && t - lastShown_ < kMinSecondsBetween) {
    Log::write("[host] interstitial skipped: the last one showed " + std::to_string(int(t - lastShown_)) + " s ago");
    return;
  }
  ++shown_;
  lastShown_ = t;
  until_ = t + kInterstitialSeconds;
  Log::write("[host] interstitial shown (stand-in)");
}

float StandInHost::interstitialLeft() const {
  const double left = until_ - now_();
  return left > 0 ? float(std::min(1.0, left / kInterstitialSeconds)) : 0.f;
}

void StandInHost::closeInterstitial() {
  if (!interstitialShowing()) return;
  // `lastShown_` stays as it was, so closing early does not shorten the wait for the next showing.
  until_ = now_();
  Log::write("[host] interstitial closed");
}

StandInHost* StandInHost::installed() { return dynamic_cast<StandInHost*>(&HostBridge::current()); }
}  // namespace engine
