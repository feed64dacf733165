#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. Opening fails softly with a
// message (no display, no GL) instead of crashing.
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
  int width = 1280;   // pixels
  int height = 720;   // pixels
  std::string title = "Rooftop";
  bool vsync = true;
  bool hidden = false;  // offscreen rendering for benchmarks and screenshots
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and its GL context. False on failure, with `error()` saying why.
  bool open(const WindowOptions& o);
  const std::string& error() const { return error_; }
  bool isOpen() const { return window_ != nullptr; }

  /// Drawable size in pixels.
  int width() const;
  int height() const;
  void toggleFullscreen();
  /// Shows the frame; on a driver that shows nothing (offscreen) waits for the frame to finish.
  void swap();
  /// Calls `fn` for each pending SDL event.
  void pollEvents(const std::function<void(const SDL_Event&)>& fn);
  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return context_; }
  /// Calls `frame` once a displayed frame until it returns false. In the browser the page's
  /// animation frames drive it and this call never returns (what the caller holds stays alive).
  void runLoop(const std::function<bool()>& frame);
  /// False while the page is hidden (browser tab in the background, phone screen off).
  bool pageVisible() const;
  /// GL renderer string ("llvmpipe ..."), for logs.
  std::string glRenderer() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlInit_ = false;
  bool fullscreen_ = false;
  bool shownOnce_ = false;  // the browser page is told of the first frame
  bool presents_ = true;  // false on the offscreen driver: a swap there neither flushes nor waits
  std::string error_;
};
}  // namespace engine
