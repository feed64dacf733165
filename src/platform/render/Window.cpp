#include "platform/render/Window.h"

#include <SDL.h>

#include "platform/render/Gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine {

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(const WindowOptions& o) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display available (") + SDL_GetError() + ")";
    return false;
  }
  sdlInit_ = true;
  // With no display SDL may fall back to a driver that shows nothing; only take one of those when
  // asked for by name (SDL_VIDEODRIVER=offscreen for benchmarks and screenshots).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string d = driver ? driver : "";
  if ((d == "offscreen" || d == "dummy" || d == "evdev") && !(asked && d == asked)) {
    error_ = "no display available (SDL found only its '" + d + "' video driver)";
    return false;
  }
  presents_ = d != "offscreen" && d != "dummy";
#ifdef __EMSCRIPTEN__
  // OpenGL ES 3.0, which the browser gives as WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    error_ = std::string("could not open a window (") + SDL_GetError() + ")";
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
#ifdef __EMSCRIPTEN__
    error_ = std::string("no WebGL 2 context (") + SDL_GetError() + ")";
#else
    error_ = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
#endif
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    error_ = "the OpenGL context does not answer";
    return false;
  }
  return true;
}

int Window::width() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::toggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
  if (!shownOnce_) EM_ASM({ if (Module.rooftopFirstFrame) Module.rooftopFirstFrame(); });
#endif
  shownOnce_ = true;
  // The offscreen driver draws into a pbuffer, whose swap does nothing: no flush and no wait for
  // the frame before. Mesa then keeps every frame's queued work (about 2 MB each with llvmpipe)
  // and the heap grows without bound. Waiting here ends each frame as a presented one ends.
  if (!presents_) glFinish();
}

void Window::pollEvents(const std::function<void(const SDL_Event&)>& fn) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) fn(e);
}

#ifdef __EMSCRIPTEN__
namespace {
void browserFrame(void* fn) {
  if (!(*static_cast<const std::function<bool()>*>(fn))()) emscripten_cancel_main_loop();
}
}  // namespace

void Window::runLoop(const std::function<bool()>& frame) {
  static std::function<bool()> loop;  // lives as long as the page
  loop = frame;
  emscripten_set_main_loop_arg(browserFrame, &loop, 0, 1);
}

bool Window::pageVisible() const {
  EmscriptenVisibilityChangeEvent v;
  return emscripten_get_visibility_status(&v) != EMSCRIPTEN_RESULT_SUCCESS || !v.hidden;
}
#else
void Window::runLoop(const std::function<bool()>& frame) {
  while (frame()) {
  }
}

bool Window::pageVisible() const { return true; }
#endif

std::string Window::glRenderer() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  const GLubyte* v = glGetString(GL_VERSION);
  return std::string(r ? reinterpret_cast<const char*>(r) : "?") + ", " + (v ? reinterpret_cast<const char*>(v) : "?");
}
}  // namespace engine
