#pragma once
// The host loop's own controls, drawn above the game's UI: a pause button and a sound toggle in
// the top-right corner, and the pause overlay (continue, restart, quit). They belong to the window,
// not to the scene: pausing stops the host from stepping the world; the game's clock is untouched.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ImDrawList;
struct ImFont;

namespace engine {

class HudControls {
 public:
  /// Texts of the overlay, set by the game at start-up.
  struct Texts {
    std::string title = "Paused";
    std::string resume = "Continue";
    std::string restart = "Restart";
    /// Empty where the host cannot quit (a browser page: the player closes the tab); the
    /// overlay then offers continue and restart only.
    std::string quit = "Quit";
  };
  enum class Action { None, Restart, Quit };

  void setTexts(Texts t) { texts_ = std::move(t); }
  const Texts& texts() const { return texts_; }
  bool offersQuit() const { return !texts_.quit.empty(); }

  bool paused() const { return paused_; }
  /// `why` goes into the log line ("button", "key", "focus", "page hidden").
  void setPaused(bool p, const char* why);
  bool muted() const { return muted_; }
  void setMuted(bool m);

  /// The window took the keyboard focus.
  void focusGained();
  /// The window lost the focus: pauses, once the window has held the focus for kSettleFrames
  /// drawn frames. Focus that moves while the window first maps (a window manager, a test
  /// display) is not a player leaving the game.
  void focusLost();
  /// One more frame on screen (draw() counts it).
  void frameDrawn();
  static constexpr int kSettleFrames = 10;

  /// Handles a click at a window point (pixels, y down). True when a control took it (while
  /// paused, every click is taken: the game below does not see it).
  bool clickAt(float x, float y);
  /// The overlay's restart or quit, once; None when nothing is pending.
  Action takeAction();

  /// Window-pixel rectangles (x0, y0, x1, y1) of the UI's own controls this frame: the pause and
  /// sound buttons take the first of their spots (top right, top left, bottom right, bottom left,
  /// each a row below the corner) that covers none of them.
  void avoid(std::vector<std::array<float, 4>> rects) { avoid_ = std::move(rects); }
  /// Places the controls for a w x h window (draw does it every frame).
  void layout(float w, float h);
  /// Draws the controls (and the overlay while paused) for a w x h window.
  void draw(ImDrawList& dl, ImFont* font, float w, float h);
  /// Buttons and state for tools: window-pixel rectangles by name, paused, muted.
  nlohmann::json state() const;

 private:
  struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    nlohmann::json json() const { return {x0, y0, x1, y1}; }
  };

  Texts texts_;
  bool paused_ = false, muted_ = false;
  bool hadFocus_ = false;
  int framesWithFocus_ = 0;
  Action action_ = Action::None;
  Rect pauseBtn_, muteBtn_, resumeBtn_, restartBtn_, quitBtn_;
  std::vector<std::array<float, 4>> avoid_;
};
}  // namespace engine
