#include "platform/core/Input.h"

namespace engine {
namespace {
bool g_keys[static_cast<int>(Key::Count)] = {};
}
bool Input::held(Key k) { return g_keys[static_cast<int>(k)]; }
void Input::setHeld(Key k, bool down) { g_keys[static_cast<int>(k)] = down; }
void Input::releaseAll() {
  for (bool& k : g_keys) k = false;
}
}  // namespace engine
