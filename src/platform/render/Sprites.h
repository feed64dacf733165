#pragma once
// Pictures of Image widgets, drawn as vector shapes (the game ships no bitmaps). Known names:
// frame (a rounded outline), badge (a round tick mark), coin, key, chest, chest_open, lock, star, play, arrow_left, arrow_right, close, check, flag,
// trophy, crown, gem, gift, heart, ring / bracelet, trail_<n>, outfit, circle, gear, speaker.
// Any other name draws as a rounded rectangle of the tint.
#include <string>

struct ImDrawList;
struct ImVec2;

namespace engine {
/// Draws sprite `name` into the screen rectangle (x0, y0)-(x1, y1) with colour `rgba` (ImU32).
/// False when the name is unknown (the caller draws a plain rectangle).
bool drawSprite(ImDrawList& dl, const std::string& name, float x0, float y0, float x1, float y1, unsigned rgba);
/// `rgba` with its alpha multiplied and its colour scaled.
unsigned shade(unsigned rgba, float rgbScale, float alphaScale = 1);
}  // namespace engine
