#pragma once
// Keyboard state, on-screen buttons held by fingers, and whether the player plays by touch. The window (or the simulator's script)
// sets keys; components read them.
#include <string>

namespace engine {
enum class Key { Up, Down, Left, Right, A, D, W, S, Enter, Space, Escape, F11, Count };

class Input {
 public:
  /// True while the key is held, on the keyboard or by a finger on a button bound to it.
  static bool held(Key k);
  static void setHeld(Key k, bool down);
  static void releaseAll();

  /// A finger held on the button object named `name` holds `k` (on-screen arrows). Lifting the
  /// finger clicks nothing: the hold was the press.
  static void bindHoldButton(const std::string& name, Key k);
  /// The key bound to the button object named `name`, or nullptr.
  static const Key* holdKeyFor(const std::string& name);
  /// Sets what fingers hold this frame (the window calls it after reading touches).
  static void setFingerHeld(Key k, bool down);
  static void releaseFingers();

  /// True while the player plays by touch: the last input was a finger (the window also sets
  /// it at start on a device whose main pointer is a finger). A key or a mouse turns it off.
  static bool touchInput();
  static void setTouchInput(bool on);
};
}  // namespace engine
