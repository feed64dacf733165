#pragma once
// The desktop stand-in for the host activity. It knows the methods the game registered
// (gfx/Presentation.h), each standing for a host showing; today the interstitial request: in the
// window it decides, as a real host would, whether to show a placeholder interstitial now; in the
// simulator it writes a log line. Any other method, or a registered one given arguments, fails
// like a missing Java method would (HostError).
//
// Window: the game asks at every stage end; the stand-in shows at most one placeholder every
// `kMinSecondsBetween` real seconds (the first request shows) and answers the others without
// showing. A showing lasts `kInterstitialSeconds` unless the player closes it sooner
// (`closeInterstitial`). While `interstitialShowing()` is true the window draws the placeholder
// over the game and it takes the clicks. Find the installed stand-in with `installed()`.
#include <functional>

#include "platform/host/HostBridge.h"

namespace engine {
class StandInHost : public HostBridge {
 public:
  enum class Mode { Window, Simulator };
  /// How long a placeholder shows at most, in real seconds (the game clock is stopped at a stage end).
  static constexpr double kInterstitialSeconds = 3.0;
  /// Frequency cap: real seconds from one placeholder shown to the next one.
  static constexpr double kMinSecondsBetween = 90.0;

  /// `now` gives real time in seconds (default: a monotonic clock); tests pass their own.
  explicit StandInHost(Mode mode, std::function<double()> now = {});

  void callActivityMethod(const std::string& method, const std::vector<HostArg>& args) override;

  Mode mode() const { return mode_; }
  /// Real time (in `now` seconds) until which the placeholder shows; 0 before the first showing.
  double interstitialUntil() const { return until_; }
  /// True while the placeholder should be drawn.
  bool interstitialShowing() const { return now_() < until_; }
  /// Fraction (0..1) of the current showing's time that is left; 0 when none shows.
  float interstitialLeft() const;
  /// Ends the current showing at once (its close control); does nothing when none shows.
  void closeInterstitial();
  /// Interstitial requests answered so far, and how many of them showed a placeholder.
  int interstitialRequests() const { return requests_; }
  int interstitialsShown() const { return shown_; }

  /// The installed host bridge if it is a stand-in, else nullptr.
  static StandInHost* installed();

 private:
  Mode mode_;
  std::function<double()> now_;
  double until_ = 0;
  double lastShown_ = 0;
  int requests_ = 0;
  int shown_ = 0;
};
}  // namespace engine
