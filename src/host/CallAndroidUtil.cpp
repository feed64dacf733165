#include "host/CallAndroidUtil.h"

namespace game {
std::unique_ptr<CallAndroidUtil> CallAndroidUtil::getInstance;

CallAndroidUtil& CallAndroidUtil::GetInstance() {
  if (!getInstance) getInstance = std::make_unique<CallAndroidUtil>();
  return *getInstance;
}

void CallAndroidUtil::SetInstance(std::unique_ptr<CallAndroidUtil> instance) { getInstance = std::move(instance); }

void CallAndroidUtil::CallAndroid(const std::string& str, const std::vector<engine::HostArg>& args) {
  engine::HostBridge::current().callActivityMethod(str, args);
}
}  // namespace game
