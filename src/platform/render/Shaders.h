#pragma once
// GLSL 330 sources of the scene passes.
namespace engine::shaders {
/// The lit shader fades surfaces below the fog layer's top into the fog; from this far below the
/// top they show the fog's colour alone.
constexpr float kFogHidesBelow = 10;

extern const char* kLitVs;
extern const char* kLitFs;
extern const char* kSkyVs;
extern const char* kSkyFs;
extern const char* kShadowFs;
extern const char* kOutlineVs;
extern const char* kOutlineFs;
extern const char* kParticleVs;
extern const char* kParticleFs;
}  // namespace engine::shaders
