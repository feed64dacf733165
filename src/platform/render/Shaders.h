#pragma once
// GLSL 330 sources of the scene passes.
#include <string>

namespace engine::shaders {
/// The lit shader fades surfaces into the fog from this far above the fog layer's top; from
/// kFogHidesBelow under the top they show the fog's colour alone.
constexpr int kFogFadesAbove = 12;
constexpr int kFogHidesBelow = 10;

extern const char* kLitVs;
/// The lit shader branches on each instance's Pattern. On software GL every fragment runs every
/// branch, so it comes in variants: one per pattern, built for that pattern alone.
constexpr int kLitPatterns = 5;  // Pattern's values
/// The lit fragment shader of one pattern's variant (0..kLitPatterns-1), or, for -1, the one
/// that reads each instance's own.
std::string litFs(int pattern);
extern const char* kSkyVs;
extern const char* kSkyFs;
extern const char* kShadowFs;
extern const char* kOutlineVs;
extern const char* kOutlineFs;
extern const char* kParticleVs;
extern const char* kParticleFs;
}  // namespace engine::shaders
