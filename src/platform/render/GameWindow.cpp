#include "platform/render/GameWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
#include "platform/host/StandInAdBridge.h"
#include "platform/host/StandInHost.h"
#include "platform/render/DrawList.h"
#include "platform/render/Gl.h"
#include "platform/render/SceneGather.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/render/UiLayer.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {
using SteadyClock = std::chrono::steady_clock;
#ifdef __EMSCRIPTEN__
constexpr bool kHiddenPauses = true;  // the page's visibility; a desktop window hides only with its focus gone
#else
constexpr bool kHiddenPauses = false;
#endif
double msSince(SteadyClock::time_point t) { return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count(); }

struct HookCtx {
  SceneRenderer* renderer;
  const DrawList* list;
  const CameraView* view;
  int w, h;
  float time;
};
std::vector<HookCtx> g_hooks;  // alive until the frame's draw data is rendered

void drawHook(const ImDrawList*, const ImDrawCmd* cmd) {
  const HookCtx& c = g_hooks[reinterpret_cast<size_t>(cmd->UserCallbackData)];
  int x, y, w, h;
  SceneRenderer::cameraRect(*c.view, c.w, c.h, x, y, w, h);
  c.renderer->drawCamera(*c.list, *c.view, x, y, w, h, c.time);
}

bool keyFor(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_a: out = Key::A; return true;
    case SDLK_d: out = Key::D; return true;
    case SDLK_w: out = Key::W; return true;
    case SDLK_s: out = Key::S; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_F11: out = Key::F11; return true;
    default: return false;
  }
}
}  // namespace

namespace {
// Texts of the desktop host's placeholder showings (the UI speaks Chinese).
constexpr const char* kRewardedTitle = "奖励视频";
constexpr const char* kRewardedHint = "看完视频即可获得奖励";
constexpr const char* kWatch = "观看";
constexpr const char* kClose = "关闭";
constexpr const char* kAdTitle = "广告";
constexpr const char* kAdHint = "演示广告，稍后自动关闭";
}  // namespace

GameWindow::GameWindow()
    : scene_(std::make_unique<SceneRenderer>()),
      gather_(std::make_unique<SceneGather>()),
      list_(std::make_unique<DrawList>()),
      ui_(std::make_unique<UiRenderer>()) {}

GameWindow::~GameWindow() {
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
  scene_.reset();  // GL objects go before the context
}

bool GameWindow::open(const WindowOptions& o) {
  // The page of the browser build says whether the device's main pointer is a finger, so the
  // first screen already speaks to a touch player.
  if (const char* t = std::getenv("ROOFTOP_TOUCH")) Input::setTouchInput(std::string(t) == "1");
  if (!window_.open(o)) {
    error_ = window_.error();
    return false;
  }
  // The placeholders' words join the font atlas up front: a showing's first frame would draw
  // them as boxes while the atlas is rebuilt.
  for (const char* t : {kRewardedTitle, kRewardedHint, kWatch, kClose, kAdTitle, kAdHint}) ui_->fonts().want(t);
  if (!scene_->init()) {
    error_ = "the renderer could not start: " + scene_->error();
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error_ = "the UI could not start on this OpenGL";
    ImGui::DestroyContext();
    return false;
  }
  imgui_ = true;
  Log::write("render: " + window_.glRenderer());
  return true;
}

void GameWindow::setFullDetail(bool on) { scene_->setFullDetail(on); }
size_t GameWindow::lastInstanceCount() const { return list_->instanceCount(); }
size_t GameWindow::lastDrawnInstances() const { return scene_->uploadedInstances(); }

void GameWindow::rebuildFontIfNeeded(World& w) {
  FontAtlas& f = ui_->fonts();
  // A new scene (or many new objects) may bring new words: gather them, at most once a second.
  if (w.objectCount() != scannedObjects_ && time_ - lastScan_ > 1.0) {
    scannedObjects_ = w.objectCount();
    lastScan_ = time_;
    f.wantScene(w);
  }
  if (!f.needsRebuild()) return;
  const auto t0 = SteadyClock::now();
  f.build(FontAtlas::defaultFontPath(), 48);
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  layer_.forget();  // it was drawn from the old font texture
  if (std::getenv("ROOFTOP_RENDER_VERBOSE"))
    Log::write("render: font atlas of " + std::to_string(f.glyphCount()) + " glyphs in " + std::to_string(int(msSince(t0))) + " ms");
}

bool GameWindow::pressNamed(World& w, const char* name) const {
  SceneObject* o = w.find(name);
  if (!o) return false;
  Button* b = o->get<Button>();
  if (!b || !b->isLive()) return false;
  // A key reaches a control only where a click would: not one under a panel (the start control
  // under an open shop).
  return !ui_->covered(*b) && b->click();
}

bool GameWindow::pressBinding(World& w, Key k) {
  for (const KeyBinding& b : presentation().bindings()) {
    if (b.key != k || b.action == KeyBinding::Action::Hold) continue;
    if (b.action == KeyBinding::Action::Pause) {
      hud_.setPaused(!hud_.paused(), "key");
      return true;
    }
    if (hud_.paused()) continue;  // the game below the pause overlay takes no keys
    if (b.action == KeyBinding::Action::Quit) return false;
    if (pressNamed(w, b.control.c_str())) return true;
  }
  return true;
}

bool GameWindow::clickAt(World& w, float x, float y) {
  if (modal_) {
    for (const OverlayButton& b : overlayButtons_)
      if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) {
        if (auto* ads = StandInAdBridge::installed()) ads->resolve(b.watch);
        Log::write(std::string("render: rewarded placeholder ") + (b.watch ? "watch" : "close"));
        return true;
      }
    return false;  // the modal placeholder takes every click
  }
  if (auto* host = StandInHost::installed(); host && host->interstitialShowing()) {
    if (x >= adClose_.x0 && x <= adClose_.x1 && y >= adClose_.y0 && y <= adClose_.y1) host->closeInterstitial();
    return true;  // the placeholder takes every click while it shows
  }
  if (hud_.clickAt(x, y)) return true;
  if (!ui_->clickAt(x, y)) return false;
  w.events().publish(GameEvent(kButtonPressed));
  return true;
}

bool GameWindow::handleEvents(World& w) {
  bool running = true;
  // Window pixels vs. drawable pixels (high-DPI screens).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_.sdl(), &ww, &wh);
  const float sx = float(window_.width()) / std::max(1, ww), sy = float(window_.height()) / std::max(1, wh);
  window_.pollEvents([&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.type == SDL_KEYDOWN) Input::setTouchInput(false);
        Key k;
        if (!keyFor(e.key.keysym.sym, k)) break;
        const bool down = e.type == SDL_KEYDOWN;
        Input::setHeld(k, down);
        if (!down || e.key.repeat) break;
        if (k == Key::F11) window_.toggleFullscreen();
        if (k == Key::Escape) {
          auto* host = StandInHost::installed();
          if (modal_) {
            if (auto* ads = StandInAdBridge::installed()) ads->resolve(false);
            break;
          }
          if (host && host->interstitialShowing()) {
            host->closeInterstitial();
            break;
          }
        }
        if (!pressBinding(w, k)) running = false;
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) ui_->setPointer(e.motion.x * sx, e.motion.y * sy, e.motion.state != 0);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        Input::setTouchInput(false);
        if (e.button.button == SDL_BUTTON_LEFT) ui_->setPointer(e.button.x * sx, e.button.y * sy, true);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          ui_->setPointer(e.button.x * sx, e.button.y * sy, false);
          clickAt(w, e.button.x * sx, e.button.y * sy);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION: {
        Input::setTouchInput(true);
        const float x = e.tfinger.x * window_.width(), y = e.tfinger.y * window_.height();
        ui_->setPointer(x, y, true);
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
        if (it == fingers_.end()) fingers_.push_back({e.tfinger.fingerId, x, y, x, y});
        else it->x = x, it->y = y;
        break;
      }
      case SDL_FINGERUP: {
        const float x = e.tfinger.x * window_.width(), y = e.tfinger.y * window_.height();
        ui_->setPointer(-1, -1, false);
        // A tap presses what it lifts from; a finger that travelled (a swipe, a thumb slid off
        // an arrow) presses nothing it happens to end on.
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
        const float slop = 0.06f * std::min(window_.width(), window_.height());
        const bool tap = it == fingers_.end() || std::hypot(x - it->x0, y - it->y0) <= slop;
        if (it != fingers_.end()) fingers_.erase(it);
        if (tap && !onHoldButton(x, y)) clickAt(w, x, y);  // a hold button's press was the hold itself
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hud_.focusGained();
        // A page that goes hidden (another tab or app, a locked phone) may keep the focus: it
        // pauses as a window that loses it, so the player comes back to the pause overlay.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || (kHiddenPauses && e.window.event == SDL_WINDOWEVENT_HIDDEN)) {
          Input::releaseAll();
          fingers_.clear();
          hud_.focusLost();
        }
        break;
      default: break;
    }
  });
  holdFingers();
  return running;
}

bool GameWindow::onHoldButton(float x, float y) const {
  if (modal_) return false;
  const Button* b = ui_->buttonAt(x, y);
  return b && Input::holdKeyFor(b->object().name());
}

bool GameWindow::holdFingers() {
  Input::releaseFingers();
  bool any = false;
  if (modal_) return false;
  for (const Finger& f : fingers_) {
    const Button* b = ui_->buttonAt(f.x, f.y);
    if (!b || !b->isLive() || !b->interactable) continue;
    if (const Key* k = Input::holdKeyFor(b->object().name())) {
      Input::setFingerHeld(*k, true);
      any = true;
    }
  }
  return any;
}

void GameWindow::render(World& w, float realDt) {
  time_ += realDt;
  const int W = std::max(1, window_.width()), H = std::max(1, window_.height());
  auto t0 = SteadyClock::now();
  gather_->gather(w, realDt, *list_);
  times_.gatherMs = msSince(t0);

  t0 = SteadyClock::now();
  rebuildFontIfNeeded(w);
  std::vector<const CameraView*> overlays;
  for (const CameraView& c : list_->cameras)
    if (!c.full()) overlays.push_back(&c);

  // The UI's layout comes first (no GL): the world's labels on the background list, the screen
  // UI and the host's controls and showings on the foreground list, drawn over them. A screen UI
  // that is the same as last frame's comes from the UI layer; drawing it anew, into the layer,
  // happens before the scene so the scene's draws stay in one piece.
  const auto tUi = SteadyClock::now();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(W), float(H));
  io.DeltaTime = realDt > 0 ? realDt : 1.f / 60;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList& labels = *ImGui::GetBackgroundDrawList();
  ImDrawList& screen = *ImGui::GetForegroundDrawList();
  g_hooks.clear();
  // Under the pause overlay the world's own screen UI and labels are left out, so nothing of
  // them (a hint, a panel) peeks out around the overlay's cards; their hit areas stay as last drawn.
  if (!hud_.paused())
    ui_->draw(w, *list_, labels, screen, W, H, float(time_), overlays, [&](const CameraView& v) {
      g_hooks.push_back({scene_.get(), list_.get(), &v, W, H, float(time_)});
      screen.AddCallback(drawHook, reinterpret_cast<void*>(g_hooks.size() - 1));
      screen.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    });
  drawOverlays(float(W), float(H));
  ImGui::Render();
  // Cameras drawn inside the UI draw with the UI, after the scene.
  const bool layered = useLayer_ && g_hooks.empty() && (layer_.holds(screen, W, H) || layer_.update(screen, W, H));
  double uiMs = msSince(tUi);

  const auto tScene = SteadyClock::now();
  glViewport(0, 0, W, H);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(list_->env.skyHorizon.x, list_->env.skyHorizon.y, list_->env.skyHorizon.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene_->beginFrame(*list_, W, H);
  drawCalls_ = 0;
  triangles_ = 0;
  for (const CameraView& c : list_->cameras) {
    if (!c.full()) continue;
    scene_->drawCamera(*list_, c, 0, 0, W, H, float(time_));
    drawCalls_ += scene_->drawCalls();
    triangles_ += scene_->triangles();
  }
  times_.sceneMs = msSince(tScene);

  const auto tOver = SteadyClock::now();
  drawUiList(labels, W, H);
  if (layered) layer_.composite();
  else drawUiList(screen, W, H);
  times_.uiMs = uiMs + msSince(tOver);
  times_.submitMs = msSince(t0);
}

void GameWindow::drawOverlays(float W, float H) {
  ImDrawList& fg = *ImGui::GetForegroundDrawList();
  ImFont* font = ui_->fonts().font();
  const float k = referenceScale(int(W), int(H));
  hud_.avoid(ui_->buttonRects());  // the pause and sound buttons keep off the screen's own controls
  hud_.draw(fg, font, W, H);
  overlayButtons_.clear();
  adClose_ = {};
  modal_ = false;
  auto centered = [&](const char* s, float size, float cx, float y, ImU32 col) {
    if (!font) return;
    ui_->fonts().noteShown(s);
    const ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, s);
    fg.AddText(font, size, ImVec2(cx - ts.x * 0.5f, y - ts.y * 0.5f), col, s);
  };
  auto card = [&](float pw, float ph, ImU32 back) {
    const float x0 = (W - pw) * 0.5f, y0 = (H - ph) * 0.5f;
    fg.AddRectFilled(ImVec2(x0, y0 + 6 * k), ImVec2(x0 + pw, y0 + ph + 6 * k), IM_COL32(0, 0, 0, 90), 24 * k);
    fg.AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + pw, y0 + ph), back, 24 * k);
    fg.AddRect(ImVec2(x0, y0), ImVec2(x0 + pw, y0 + ph), IM_COL32(120, 160, 255, 200), 24 * k, 0, 3 * k);
    return ImVec2(x0, y0);
  };
  auto pill = [&](const OverlayButton& b, ImU32 col, const char* s) {
    fg.AddRectFilled(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), col, 16 * k);
    centered(s, 32 * k, (b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, IM_COL32(255, 255, 255, 255));
  };
  if (auto* ads = StandInAdBridge::installed(); ads && ads->pending()) {
    modal_ = true;
    fg.AddRectFilled(ImVec2(0, 0), ImVec2(W, H), IM_COL32(8, 12, 24, 200));
    const float pw = 560 * k, ph = 320 * k;
    const ImVec2 o = card(pw, ph, IM_COL32(34, 44, 70, 255));
    centered(kRewardedTitle, 44 * k, W * 0.5f, o.y + 70 * k, IM_COL32(255, 255, 255, 255));
    centered(kRewardedHint, 26 * k, W * 0.5f, o.y + 130 * k, IM_COL32(180, 200, 240, 255));
    const float bw = 200 * k, bh = 70 * k, by = o.y + ph - bh - 36 * k;
    const OverlayButton watch{o.x + 50 * k, by, o.x + 50 * k + bw, by + bh, true};
    const OverlayButton close{o.x + pw - 50 * k - bw, by, o.x + pw - 50 * k, by + bh, false};
    pill(watch, IM_COL32(60, 200, 110, 255), kWatch);
    pill(close, IM_COL32(200, 80, 80, 255), kClose);
    overlayButtons_ = {watch, close};
  }
  // The interstitial placeholder: a card over a light veil, so the finish behind it stays in
  // view; a bar runs down the time left and the close control ends it at once.
  if (auto* host = StandInHost::installed(); host && host->interstitialShowing()) {
    fg.AddRectFilled(ImVec2(0, 0), ImVec2(W, H), IM_COL32(8, 12, 24, 110));
    const float pw = 520 * k, ph = 260 * k;
    const ImVec2 o = card(pw, ph, IM_COL32(40, 34, 74, 245));
    centered(kAdTitle, 52 * k, W * 0.5f, o.y + 70 * k, IM_COL32(255, 255, 255, 255));
    centered(kAdHint, 26 * k, W * 0.5f, o.y + 130 * k, IM_COL32(190, 200, 230, 255));
    const float bx0 = o.x + 40 * k, bx1 = o.x + pw - 40 * k, byy = o.y + ph - 36 * k;
    fg.AddRectFilled(ImVec2(bx0, byy), ImVec2(bx1, byy + 8 * k), IM_COL32(255, 255, 255, 40), 4 * k);
    fg.AddRectFilled(ImVec2(bx0, byy), ImVec2(bx0 + (bx1 - bx0) * host->interstitialLeft(), byy + 8 * k),
                     IM_COL32(120, 160, 255, 230), 4 * k);
    const float s = 56 * k;
    adClose_ = {o.x + pw - s * 0.6f, o.y - s * 0.4f, o.x + pw - s * 0.6f + s, o.y - s * 0.4f + s, false};
    fg.AddCircleFilled(ImVec2((adClose_.x0 + adClose_.x1) * 0.5f, (adClose_.y0 + adClose_.y1) * 0.5f), s * 0.5f,
                       IM_COL32(200, 80, 80, 255));
    drawSprite(fg, "close", adClose_.x0 + s * 0.2f, adClose_.y0 + s * 0.2f, adClose_.x1 - s * 0.2f, adClose_.y1 - s * 0.2f,
               IM_COL32(255, 255, 255, 255));
  }
}

nlohmann::json GameWindow::uiState(World& w) const {
  nlohmann::json buttons = nlohmann::json::object();
  w.forEachObject([&](SceneObject& o) {
    auto* b = o.get<Button>();
    Vec4 r;
    if (!b || !b->isLive() || !ui_->rectOf(o, r)) return;
    buttons[o.path()] = {{"rect", {r.x, r.y, r.z, r.w}}, {"interactable", b->interactable}};
  });
  nlohmann::json s = {{"width", window_.width()}, {"height", window_.height()}, {"buttons", buttons}};
  auto* host = StandInHost::installed();
  s["interstitial"] = host && host->interstitialShowing();
  const bool closable = host && host->interstitialShowing() && adClose_.x1 > adClose_.x0;
  s["interstitialClose"] = closable ? nlohmann::json{adClose_.x0, adClose_.y0, adClose_.x1, adClose_.y1} : nlohmann::json();
  nlohmann::json modal = nlohmann::json::object();
  for (const OverlayButton& b : overlayButtons_) modal[b.watch ? "watch" : "close"] = {b.x0, b.y0, b.x1, b.y1};
  s["rewarded"] = modal_ ? modal : nlohmann::json();
  s["hud"] = hud_.state();
  s["touch"] = Input::touchInput();
  return s;
}

void GameWindow::present() { window_.swap(); }
void GameWindow::finishGpu() { glFinish(); }

std::vector<unsigned char> GameWindow::readPixels() {
  const int W = window_.width(), H = window_.height();
  std::vector<unsigned char> px(size_t(W) * H * 4), flipped(px.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (int y = 0; y < H; ++y)
    std::copy_n(px.data() + size_t(H - 1 - y) * W * 4, size_t(W) * 4, flipped.data() + size_t(y) * W * 4);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return flipped;
}

bool GameWindow::screenshot(const std::string& path) {
  const std::vector<unsigned char> px = readPixels();
  const int W = window_.width(), H = window_.height();
  if (!stbi_write_png(path.c_str(), W, H, 4, px.data(), W * 4)) {
    Log::write("render: could not write the screenshot '" + path + "'");
    return false;
  }
  Log::write("render: screenshot " + path);
  return true;
}
}  // namespace engine
