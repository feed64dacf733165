#include "SimAds.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/host/LinkOpener.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/host/StandInHost.h"

namespace game {
void installSimAds() {
  engine::HostBridge::install(std::make_unique<engine::StandInHost>(engine::StandInHost::Mode::Simulator));
  engine::AdBridge::install(std::make_unique<engine::StandInAdBridge>());
  engine::recordLinksInstead();  // the simulator never starts a browser
}

void setNextRewardedOutcome(bool watched) {
  // A null here costs only a log line: the outcome is dropped and the run goes on.
  if (auto* ads = engine::StandInAdBridge::installed())
    ads->setNextOutcome(watched);
  else
    engine::Log::write("sim: no stand-in advertising bridge to script");
}
}  // namespace game
