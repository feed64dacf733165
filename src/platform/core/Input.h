#pragma once
// Keyboard state. The window (or the simulator's script) sets keys; components read them.
namespace engine {
enum class Key { Up, Down, Left, Right, A, D, W, S, Enter, Space, Escape, F11, Count };

class Input {
 public:
  /// True while the key is held.
  static bool held(Key k);
  static void setHeld(Key k, bool down);
  static void releaseAll();
};
}  // namespace engine
