#pragma once
// The UI font: wqy-microhei rasterised by ImGui for exactly the characters the game shows
// (every Text and string field of the loaded scene plus a fixed set), rebuilt when a text
// shows a character the atlas lacks.
#include <set>
#include <string>
#include <vector>

#include "platform/render/CornerMasks.h"

struct ImFont;

namespace engine {
class World;

/// Calls `f` with each code point of UTF-8 text; malformed bytes are skipped.
template <class F>
void eachCodepoint(const std::string& s, F f) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    unsigned cp = 0;
    int n = 0;
    if (c < 0x80) cp = c, n = 1;
    else if ((c >> 5) == 6) cp = c & 0x1f, n = 2;
    else if ((c >> 4) == 14) cp = c & 0x0f, n = 3;
    else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
    else { ++i; continue; }
    if (i + n > s.size()) break;
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      const unsigned char d = s[i + k];
      if ((d >> 6) != 2) ok = false;
      cp = (cp << 6) | (d & 0x3f);
    }
    i += ok ? n : 1;
    if (ok) f(cp);
  }
}

class FontAtlas {
 public:
  /// The default font file; ROOFTOP_FONT overrides it.
  static std::string defaultFontPath();
  /// Adds every code point of a UTF-8 string to the wanted set.
  void want(const std::string& utf8);
  /// Adds the characters of every Text and every string field in `w` (active or not).
  void wantScene(const World& w);
  /// Notes characters of `utf8` that the built atlas lacks (rebuilt by the next build()).
  void noteShown(const std::string& utf8);
  bool needsRebuild() const { return dirty_; }
  /// Builds the ImGui atlas for the current ImGui context (CPU side; the GL texture is made by
  /// the caller). False with a log line when the font file is unusable (ImGui's own font is
  /// used then, Latin only).
  bool build(const std::string& fontPath, float pixelSize);
  /// Builds and rasterises the atlas in a private ImGui context (no GL; benchmarks, tools).
  /// Returns the atlas texture's pixel count, 0 on failure.
  long buildStandalone(const std::string& fontPath, float pixelSize);
  ImFont* font() const { return font_; }
  /// Rounded boxes drawn from masks in the atlas (painted by build()).
  const CornerMasks& corners() const { return corners_; }
  size_t glyphCount() const { return wanted_.size(); }
  float pixelSize() const { return pixelSize_; }

 private:
  std::set<unsigned> wanted_, built_;
  std::vector<unsigned short> ranges_;
  ImFont* font_ = nullptr;
  CornerMasks corners_;
  float pixelSize_ = 48;
  bool dirty_ = true;
};
}  // namespace engine
