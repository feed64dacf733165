/*
 * Keeps the set of characters the game needs and turns it into an ImGui font atlas. Strings and
 * scene fields add code points to the wanted set, and a new one raises the dirty flag, which the
 * caller polls to decide when to build. A build snapshots the wanted set, packs it into glyph
 * ranges, and has the corner masks reserved before and painted after the atlas is rasterised.
 */
#include "platform/render/FontAtlas.h"

#include <imgui.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {
void wantJson(FontAtlas& a, const json& j) {
  if (j.is_string())
    a.want(j.get<std::string>());
  else if (j.is_array() || j.is_object())
    for (auto& v : j) wantJson(a, v);
}
}  // namespace

std::string FontAtlas::defaultFontPath() {
  if (const char* p = std::getenv("ROOFTOP_FONT"); p && *p) return p;
  return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

void FontAtlas::want(const std::string& s) {
  // Control characters are dropped, and so is anything above 0xFFFF, because the ranges are stored
  // as 16-bit values.
  eachCodepoint(s, [&](unsigned cp) {
    if (cp >= 0x20 && cp <= 0xFFFF && wanted_.insert(cp).second && !built_.count(cp)) dirty_ = true;
  });
}

void FontAtlas::wantScene(const World& w) {
  // The fixed set: printable ASCII and the words the game composes at run time.
  for (unsigned c = 0x20; c < 0x7f; ++c) wanted_.insert(c);
  want("名号比赛金币关卡开始商店角色手环返回继续重新钥匙宝箱获得免费观看广告关闭加载中秒");
  w.forEachObject([&](SceneObject& o) {
    for (auto& c : o.components()) {
      if (c->isRemoved()) continue;
      if (auto* t = dynamic_cast<Text*>(c.get())) {
        want(t->text);
        want(t->touchText);
        continue;
      }
      // Other components are read through reflection, so strings nested in arrays or objects are
      // found too; object keys are not collected.
      for (const FieldInfo& f : c->type().fields)
        if (f.typeName.find("string") != std::string::npos) wantJson(*this, f.dump(*c));
    }
  });
}

void FontAtlas::noteShown(const std::string& s) {
  if (!font_) return;
  eachCodepoint(s, [&](unsigned cp) {
    if (cp >= 0x20 && cp <= 0xFFFF && !built_.count(cp) && wanted_.insert(cp).second) dirty_ = true;
  });
}

bool FontAtlas::build(const std::string& path, float px) {
  pixelSize_ = px;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  font_ = nullptr;
  dirty_ = false;
  // Records what was asked for, not what the font contains, so a character the font lacks does not
  // trigger a rebuild each time it is shown.
  built_ = wanted_;
  ranges_.clear();
  // Ranges of consecutive code points, zero-terminated, as ImGui wants them.
  for (auto it = wanted_.begin(); it != wanted_.end();) {
    // For example, 0x41, 0x42, 0x43, 0x50 become the pairs 0x41-0x43 and 0x50-0x50.
    unsigned lo = *it, hi = lo;
    ++it;
    while (it != wanted_.end() && *it == hi + 1) hi = *it++;
    ranges_.push_back(static_cast<unsigned short>(lo));
    ranges_.push_back(static_cast<unsigned short>(hi));
  }
  ranges_.push_back(0);
  std::ifstream probe(path, std::ios::binary);
  if (probe) {
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;
    // ImGui keeps this pointer until Build(), so the ranges live in a member. The cast relies on
    // ImWchar being 16 bits wide.
    font_ = io.Fonts->AddFontFromFileTTF(path.c_str(), px, &cfg, reinterpret_cast<const ImWchar*>(ranges_.data()));
  }
  if (!font_) {
    Log::write("render: font '" + path + "' could not be read; Chinese text will not show (install fonts-wqy-microhei)");
    font_ = io.Fonts->AddFontDefault();
  }
  io.Fonts->TexDesiredWidth = 2048;
  corners_.reserve(*io.Fonts);
  const bool ok = io.Fonts->Build();
  if (!ok) Log::write("render: the font atlas could not be built");
  else corners_.paint(*io.Fonts, ImGui::GetStyle().CircleTessellationMaxError);
  return ok && font_;
}
long FontAtlas::buildStandalone(const std::string& path, float px) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx);
  long pixels = 0;
  if (build(path, px)) {
    unsigned char* data = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&data, &w, &h);
    pixels = long(w) * h;
  }
  font_ = nullptr;  // it belonged to the private context
  // The built set still lists these characters, so only this flag makes the caller's own context
  // get an atlas.
  dirty_ = true;
  ImGui::DestroyContext(ctx);
  ImGui::SetCurrentContext(previous);
  return pixels;
}
}  // namespace engine
