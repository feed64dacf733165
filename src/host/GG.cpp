#include "host/GG.h"

#include "host/CallAndroidUtil.h"
#include "platform/core/Log.h"

namespace game {
void GG::gg() {
  CallAndroidUtil::GetInstance().CallAndroid("chaping", {});
  engine::Log::write("111");
}

void GG::reflect(engine::TypeBuilder<GG>& t) { t.method("gg", &GG::gg); }
}  // namespace game
