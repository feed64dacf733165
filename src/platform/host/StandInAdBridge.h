#pragma once
// The desktop stand-in for the advertising bridge. A request opens a placeholder showing that
// waits for an outcome: in the window the player picks "watch" or "close"; in the simulator the
// script sets the outcome. A watched showing succeeds; its callback runs from the frame loop.
//
// Window front end: while `pending()` has a value, draw a modal placeholder ("rewarded", the
// reward type) with two buttons, "watch" -> resolve(true) and "close" -> resolve(false).
// Simulator: setNextOutcome(watched) settles the pending showing, or else the next one requested.
// Find the installed stand-in with `StandInAdBridge::installed()`.
#include <deque>
#include <optional>

#include "platform/host/AdBridge.h"

namespace engine {
class StandInAdBridge : public AdBridge {
 public:
  using AdBridge::requestRewarded;
  void requestRewarded(int rewardType, ObjectRef requester, std::function<void()> onSuccess) override;
  void deliverResults() override;

  /// Reward type of the showing waiting for an outcome (the oldest, if several were requested).
  std::optional<int> pending() const;
  /// Settles the pending showing: watched -> its callback is queued for delivery; else dropped.
  /// Does nothing when no showing waits.
  void resolve(bool watched);
  /// Scripted outcome: settles the pending showing now, or else the next one when it is requested.
  /// Several calls queue up, one outcome per showing.
  void setNextOutcome(bool watched);

  /// Showings requested so far, and callbacks run so far.
  int requested() const { return requested_; }
  int delivered() const { return delivered_; }

  /// The installed advertising bridge if it is this stand-in, else nullptr.
  static StandInAdBridge* installed();

 private:
  struct Showing {
    int rewardType;
    ObjectRef requester;
    std::function<void()> onSuccess;
  };
  void settle(Showing s, bool watched);

  std::deque<Showing> waiting_;
  std::deque<Showing> ready_;
  std::deque<bool> scripted_;
  int requested_ = 0;
  int delivered_ = 0;
};
}  // namespace engine
