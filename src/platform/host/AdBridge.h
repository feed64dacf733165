#pragma once
// The advertising bridge: requests a rewarded showing and runs the success callback on the
// main thread after a successful showing, and only then.
#include <functional>
#include <memory>

#include "platform/core/Handle.h"

namespace engine {
class AdBridge {
 public:
  virtual ~AdBridge() = default;
  /// Requests a rewarded showing of `rewardType`. `onSuccess` runs later (from the frame loop)
  /// only if the showing succeeded and `requester` is still alive; otherwise it is dropped.
  virtual void requestRewarded(int rewardType, ObjectRef requester, std::function<void()> onSuccess) = 0;

  /// The installed bridge (default: a stand-in whose showings never succeed).
  static AdBridge& current();
  static void install(std::unique_ptr<AdBridge> b);
};
}  // namespace engine
