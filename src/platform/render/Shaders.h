#pragma once
// GLSL 330 sources of the scene passes.
namespace engine::shaders {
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
