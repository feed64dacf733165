#include "platform/host/HostBridge.h"

namespace engine {
namespace {
/// Installed until the app chooses a host: there is no activity to call.
class NoHost : public HostBridge {
 public:
  void callActivityMethod(const std::string& method, const std::vector<HostArg>&) override {
    throw HostError("no host activity: cannot call '" + method + "'");
  }
};

std::unique_ptr<HostBridge>& slot() {
  static std::unique_ptr<HostBridge> b = std::make_unique<NoHost>();
  return b;
}
}  // namespace

HostBridge& HostBridge::current() { return *slot(); }

void HostBridge::install(std::unique_ptr<HostBridge> b) {
  slot() = b ? std::move(b) : std::make_unique<NoHost>();
}
}  // namespace engine
