/*
 * Holds input state as process-wide flags, with keyboard and finger holds in separate arrays that
 * are combined only when a key is queried. Releasing one source therefore leaves a key held by the
 * other still down.
 */
#include "platform/core/Input.h"

#include <map>

namespace engine {
namespace {
constexpr int kKeys = static_cast<int>(Key::Count);
bool g_keys[kKeys] = {};
bool g_fingers[kKeys] = {};
bool g_touch = false;
std::map<std::string, Key>& holdButtons() {
  static std::map<std::string, Key> m;
  return m;
}
}  // namespace
bool Input::held(Key k) { return g_keys[static_cast<int>(k)] || g_fingers[static_cast<int>(k)]; }
void Input::setHeld(Key k, bool down) { g_keys[static_cast<int>(k)] = down; }
// Clears both sources, but button bindings and the touch flag survive.
void Input::releaseAll() {
  for (bool& k : g_keys) k = false;
  releaseFingers();
}

void Input::bindHoldButton(const std::string& name, Key k) { holdButtons()[name] = k; }
const Key* Input::holdKeyFor(const std::string& name) {
  auto it = holdButtons().find(name);
  // Map nodes do not move, so later bindings leave this pointer valid.
  return it == holdButtons().end() ? nullptr : &it->second;
}
void Input::setFingerHeld(Key k, bool down) { g_fingers[static_cast<int>(k)] = down; }
void Input::releaseFingers() {
  for (bool& k : g_fingers) k = false;
}
bool Input::touchInput() { return g_touch; }
void Input::setTouchInput(bool on) { g_touch = on; }
}  // namespace engine
