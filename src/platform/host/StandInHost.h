#pragma once
// The desktop stand-in for the host activity. It knows one method, "chaping" (the interstitial
// request): in the window it asks for a placeholder interstitial to be drawn for a moment, in the
// simulator it writes a log line. Any other method, or "chaping" with arguments, fails like a
// missing Java method would (HostError).
//
// Window front end: each frame, if `interstitialShowing()` is true, draw a full-window placeholder
// ("interstitial") over the game; it clears itself `kInterstitialSeconds` after the last request.
// Find the installed stand-in with `StandInHost::installed()`.
#include <functional>

#include "platform/host/HostBridge.h"

namespace engine {
class StandInHost : public HostBridge {
 public:
  enum class Mode { Window, Simulator };
  /// How long the placeholder shows, in real seconds (the game clock is stopped at a stage end).
  static constexpr double kInterstitialSeconds = 1.5;

  /// `now` gives real time in seconds (default: a monotonic clock); tests pass their own.
  explicit StandInHost(Mode mode, std::function<double()> now = {});

  void callActivityMethod(const std::string& method, const std::vector<HostArg>& args) override;

  Mode mode() const { return mode_; }
  /// Real time (in `now` seconds) until which the placeholder shows; 0 before the first request.
  double interstitialUntil() const { return until_; }
  /// True while the placeholder should be drawn.
  bool interstitialShowing() const { return now_() < until_; }
  /// Interstitial requests answered so far.
  int interstitialRequests() const { return requests_; }

  /// The installed host bridge if it is a stand-in, else nullptr.
  static StandInHost* installed();

 private:
  Mode mode_;
  std::function<double()> now_;
  double until_ = 0;
  int requests_ = 0;
};
}  // namespace engine
