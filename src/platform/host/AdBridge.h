#pragma once
// The advertising bridge: requests a rewarded showing and runs the success callback on the
// main thread after a successful showing, and only then.
//
// Callbacks never run inside requestRewarded: a bridge collects the outcomes and the frame loop
// delivers them through deliverResults(). Add the delivery to a world once with
// installAdDelivery(world); it runs at the end of every frame, after that frame's removals, so a
// callback whose requester was removed (for instance by a scene reload) is dropped.
#include <functional>
#include <memory>

#include "platform/core/Handle.h"

namespace engine {
class World;
class Component;

class AdBridge {
 public:
  virtual ~AdBridge() = default;
  /// Requests a rewarded showing of `rewardType`. `onSuccess` runs later (from the frame loop)
  /// only if the showing succeeded and `requester` is still alive; otherwise it is dropped.
  /// A requester that was never set (an empty ref) does not limit the callback's life.
  virtual void requestRewarded(int rewardType, ObjectRef requester, std::function<void()> onSuccess) = 0;
  /// Same, tied to a component: the callback is also dropped when that component was removed
  /// while its object lives on. Use this when `onSuccess` calls into the component.
  void requestRewarded(int rewardType, const Component& requester, std::function<void()> onSuccess);

  /// Runs the callbacks of showings that succeeded since the last call (main thread, frame loop).
  virtual void deliverResults() {}

  /// The installed bridge (default: a stand-in whose showings never succeed).
  static AdBridge& current();
  static void install(std::unique_ptr<AdBridge> b);
};

/// Adds the end-of-frame delivery of AdBridge::current()'s results to `w` (once per world).
void installAdDelivery(World& w);
}  // namespace engine
