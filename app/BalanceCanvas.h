#pragma once
// A small raster for the tools' pictures: filled rectangles, lines, dots and a 5x7 block font,
// written as PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

class Canvas {
 public:
  Canvas(int w, int h, Rgb background);
  int width() const { return w_; }
  int height() const { return h_; }
  void rect(float x0, float y0, float x1, float y1, Rgb c);
  void line(float x0, float y0, float x1, float y1, Rgb c, float thickness = 1);
  void dot(float x, float y, float radius, Rgb c);
  /// Text from the top-left corner, upper case (small letters are drawn as capitals), 6 x 8 px per
  /// character at scale 1.
  void text(float x, float y, const std::string& s, Rgb c, int scale = 1);
  static int textWidth(const std::string& s, int scale = 1) { return int(s.size()) * 6 * scale; }
  bool savePng(const std::string& path) const;

 private:
  void put(int x, int y, Rgb c);
  int w_, h_;
  std::vector<uint8_t> px_;
};
}  // namespace game
