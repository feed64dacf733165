#pragma once
// A control component: its bound control asks the host for an interstitial.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace game {
class GG : public engine::Component {
 public:
  /// Requests an interstitial ("chaping"), then logs "111". A failed host call propagates to
  /// the control's caller and nothing is logged.
  void gg();

  static void reflect(engine::TypeBuilder<GG>& t);
};
}  // namespace game
