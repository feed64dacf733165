#pragma once
// The game's window front end: opens the window and GL, routes SDL input (held keys, clicks and
// touches on buttons, bound keys, F11), draws the scene through its cameras, the UI,
// the world-space labels and the desktop host's placeholder showings, and takes screenshots.
// Everything SDL, GL and ImGui stays behind this class.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Input.h"
#include "platform/render/HudControls.h"
#include "platform/render/UiLayer.h"
#include "platform/render/Window.h"

namespace engine {
class World;
class SceneRenderer;
class SceneGather;
class UiRenderer;
struct DrawList;
struct CameraView;

struct FrameTimes {
  double gatherMs = 0;  // scene walk, posing, particles
  double submitMs = 0;  // GL and ImGui submission (CPU side), the two parts below included
  double sceneMs = 0;   // the cameras' draws
  double uiMs = 0;      // UI layout and its ImGui draw
};

class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  /// Opens the window, GL and the UI. False with `error()` when there is no display or no GL.
  bool open(const WindowOptions& o);
  const std::string& error() const { return error_; }

  /// Handles pending input: held keys go to Input, clicks and touches to the buttons under them,
  /// a key press goes to the game's key bindings (gfx/Presentation.h: the first bound control
  /// that takes it, or quit), Escape closes the placeholder showing, F11 toggles fullscreen, losing
  /// focus pauses; while paused only the pause binding works.
  /// False once the player closed the window or quit.
  bool handleEvents(World& w);
  /// Draws one frame of `w`; `realDt` is the unscaled frame time (particles, UI animation).
  void render(World& w, float realDt);
  /// Shows the drawn frame.
  void present();
  /// Waits until the GL has finished every command given so far (benchmarks).
  void finishGpu();
  /// Writes the last drawn frame as a PNG. False (with a log line) on failure.
  bool screenshot(const std::string& path);
  /// The last drawn frame, RGBA rows from the top, width() x height().
  std::vector<unsigned char> readPixels();
  /// Clicks a window point (pixels, y down) as the mouse would; true if a button took it.
  bool clickAt(World& w, float x, float y);
  /// Presses a button found by object name if it is live, interactable and, when drawn, not
  /// under a panel (as a click would find it).
  bool pressNamed(World& w, const char* name) const;

  /// What the window shows, for tools and end-to-end tests (JSON): the window size, every live
  /// button's rectangle in window pixels by object path, the placeholder showings and their
  /// buttons.
  nlohmann::json uiState(World& w) const;

  const FrameTimes& times() const { return times_; }
  int width() const { return window_.width(); }
  int height() const { return window_.height(); }
  Window& window() { return window_; }
  UiRenderer& ui() { return *ui_; }
  /// Pause button, sound toggle and pause overlay (drawn above the UI, hit first).
  HudControls& hud() { return hud_; }
  size_t lastInstanceCount() const;
  /// Instances left after culling to the cameras' views in the last frame.
  size_t lastDrawnInstances() const;
  /// GL draw calls of the last frame's cameras.
  int lastDrawCalls() const { return drawCalls_; }
  /// Draws without the renderer's shortcuts (see SceneRenderer::setFullDetail), for comparisons.
  void setFullDetail(bool on);
  /// Triangles the last frame's full-window cameras submitted.
  long lastTriangles() const { return triangles_; }
  /// The screen UI's layer: how often it was drawn anew, and how many rectangles it laid over the last frame.
  const UiLayer& uiLayer() const { return layer_; }
  /// Off: the screen UI is drawn directly every frame (comparisons).
  void setUiLayer(bool on) { useLayer_ = on; }

 private:
  void drawOverlays(float w, float h);
  /// Holds the keys of the hold buttons under the fingers that are down; true if `x, y` is on one.
  bool holdFingers();
  bool onHoldButton(float x, float y) const;
  /// Runs the key bindings of `k`; false when a Quit binding took the press.
  bool pressBinding(World& w, Key k);
  void rebuildFontIfNeeded(World& w);

  Window window_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<SceneGather> gather_;
  std::unique_ptr<DrawList> list_;
  std::unique_ptr<UiRenderer> ui_;
  UiLayer layer_;  // the screen UI kept while it stays the same
  bool useLayer_ = true;
  std::vector<std::unique_ptr<CameraView>> hookViews_;
  struct OverlayButton {
    float x0, y0, x1, y1;
    bool watch;
  };
  std::vector<OverlayButton> overlayButtons_;
  struct Finger {
    long long id;
    float x, y;    // drawable pixels
    float x0, y0;  // where it came down
  };
  std::vector<Finger> fingers_;
  OverlayButton adClose_{};  // the interstitial placeholder's close control (empty: none shows)
  bool modal_ = false;
  int drawCalls_ = 0;
  long triangles_ = 0;
  bool imgui_ = false;
  double time_ = 0;
  size_t scannedObjects_ = 0;
  double lastScan_ = -10;
  FrameTimes times_;
  HudControls hud_;
  std::string error_;
};
}  // namespace engine
