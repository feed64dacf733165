/*
 * Moves requests through two queues: one for showings without an outcome, one for watched showings
 * whose callback is due. An outcome may be given before or after its request. Outcomes are stored
 * only while nothing waits, and requests wait only while no outcome is stored, so those two queues
 * are never both filled.
 */
#include "platform/host/StandInAdBridge.h"

#include "platform/core/Log.h"

namespace engine {
void StandInAdBridge::requestRewarded(int rewardType, ObjectRef requester, std::function<void()> onSuccess) {
  ++requested_;
  Log::write("[ads] rewarded showing " + std::to_string(rewardType) + " requested (stand-in)");
  Showing s{rewardType, requester, std::move(onSuccess)};
  if (!scripted_.empty()) {
    bool watched = scripted_.front();
    scripted_.pop_front();
    settle(std::move(s), watched);
    return;
  }
  waiting_.push_back(std::move(s));
}

std::optional<int> StandInAdBridge::pending() const {
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front().rewardType;
}

void StandInAdBridge::resolve(bool watched) {
  if (waiting_.empty()) return;
  Showing s = std::move(waiting_.front());
  waiting_.pop_front();
  settle(std::move(s), watched);
}

void StandInAdBridge::setNextOutcome(bool watched) {
  if (!waiting_.empty()) resolve(watched);
  else scripted_.push_back(watched);
}

void StandInAdBridge::settle(Showing s, bool watched) {
  Log::write(std::string("[ads] rewarded showing ") + std::to_string(s.rewardType) + (watched ? " watched" : " closed"));
  if (watched) ready_.push_back(std::move(s));
}

void StandInAdBridge::deliverResults() {
  // A callback may request another showing; only what is ready now runs this time.
  std::deque<Showing> now;
  now.swap(ready_);
  for (Showing& s : now) {
    // The test is made just before each call, not for the whole batch up front, so it sees what
    // earlier callbacks did.
    if (s.requester.isSet() && !s.requester.alive()) {
      Log::write("[ads] rewarded callback dropped: its requester is gone");
      continue;
    }
    if (!s.onSuccess) continue;
    // Counted before the call, so a callback that reads delivered() finds itself included.
    ++delivered_;
    s.onSuccess();
  }
}

StandInAdBridge* StandInAdBridge::installed() { return dynamic_cast<StandInAdBridge*>(&AdBridge::current()); }
}  // namespace engine
