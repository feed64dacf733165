/*
 * Holds the one advertising bridge of the process and routes work to it. The slot is never empty,
 * because installing a null bridge puts the refusing default back. The per-world system looks the
 * bridge up again at each delivery, so one installed later is still served.
 */
#include "platform/host/AdBridge.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {
namespace {
/// Installed until the app chooses a bridge: no showing ever succeeds.
class NoAds : public AdBridge {
 public:
  void requestRewarded(int rewardType, ObjectRef, std::function<void()>) override {
    Log::write("[ads] no advertising bridge: rewarded showing " + std::to_string(rewardType) + " unavailable");
  }
};

std::unique_ptr<AdBridge>& slot() {
  static std::unique_ptr<AdBridge> b = std::make_unique<NoAds>();
  return b;
}

class AdDelivery : public System {
 public:
  void endOfFrame() override { AdBridge::current().deliverResults(); }
};
}  // namespace

void AdBridge::requestRewarded(int rewardType, const Component& requester, std::function<void()> onSuccess) {
  CompRef<Component> owner(&requester);
  requestRewarded(rewardType, requester.object().ref(), [owner, fn = std::move(onSuccess)] {
    // Tested when the callback runs, not when it is requested. The alive() test comes first
    // because isRemoved() is reached through the reference.
    if (!owner.alive() || owner->isRemoved()) {
      Log::write("[ads] rewarded callback dropped: its requester is gone");
      return;
    }
    if (fn) fn();
  });
}

AdBridge& AdBridge::current() { return *slot(); }

void AdBridge::install(std::unique_ptr<AdBridge> b) { slot() = b ? std::move(b) : std::make_unique<NoAds>(); }

void installAdDelivery(World& w) {
  if (!w.system<AdDelivery>()) w.addSystem(std::make_unique<AdDelivery>());
}
}  // namespace engine
