/*
 * GLSL sources for the scene's solid instances and their outline, the sky, soft round shadows and
 * particles. kLitVs and kOutlineVs take their instance inputs from one macro, so a change to the
 * attribute layout reaches both. The lit fragment body has no version line and uses macros it
 * doesn't define, so it compiles only as litFs assembles it. kLitVs's outputs are declared again
 * as inputs in the lit body and in kShadowFs, and have to agree there in name, type and qualifier.
 */
#include "platform/render/Shaders.h"

namespace engine::shaders {
// A unit primitive's vertex and the per-instance model matrix, colour and extras. A capsule's
// vertices carry their end (-1 or +1; 0, the unset attribute, elsewhere) and its instance its
// stretch in model[1].w: each end moves that far along the capsule's axis, so one mesh draws
// every length, and the model proper is affine again.
#define ROOFTOP_INSTANCE_INPUTS \
  "layout(location=0) in vec3 aPos;\n" \
  "layout(location=1) in vec3 aNormal;\n" \
  "layout(location=2) in vec4 iM0;\n" \
  "layout(location=3) in vec4 iM1;\n" \
  "layout(location=4) in vec4 iM2;\n" \
  "layout(location=5) in vec4 iM3;\n" \
  "layout(location=6) in vec4 iColor;\n" \
  "layout(location=7) in vec4 iExtra;\n" \
  "layout(location=8) in float aEnd;\n" \
  "mat4 instanceModel() { return mat4(iM0, vec4(iM1.xyz, 0.0), iM2, iM3); }\n" \
  "vec3 instancePos() { return aPos + vec3(0.0, aEnd * iM1.w, 0.0); }\n"

// Normals need the inverse transpose of the model. While the model's axes are perpendicular,
// dividing the local normal by each squared axis length and then applying the model gives just
// that: with an x axis of length 2, a normal's x part becomes 1/4 * 2 = 1/2. The floor of 1e-8
// keeps a collapsed axis from dividing by zero. The result isn't of unit length, so the fragment
// side has to normalise it. vLocal is taken after the capsule stretch but before the model.
const char* kLitVs = "#version 330 core\n" ROOFTOP_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
// Colour and extras are the instance's own: flat, so the rasteriser sets up no gradients for them.
out vec3 vWorld; out vec3 vNormal; flat out vec4 vColor; flat out vec4 vExtra; out vec3 vLocal; out vec3 vScale;
void main() {
  mat4 m = instanceModel();
  vec3 p = instancePos();
  vec4 w = m * vec4(p, 1.0);
  mat3 m3 = mat3(m);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vNormal = m3 * (aNormal / max(s2, vec3(1e-8)));
  vWorld = w.xyz; vColor = iColor; vExtra = iExtra; vLocal = p; vScale = sqrt(s2);
  gl_Position = uViewProj * w;
}
)";

// After its version line and PATTERN's definition (see litFs).
static const char* const kLitFsBody = R"(
in vec3 vWorld; in vec3 vNormal; flat in vec4 vColor; flat in vec4 vExtra; in vec3 vLocal; in vec3 vScale;
uniform vec3 uSunDir; uniform vec3 uSunColor; uniform vec3 uAmbient;
uniform vec3 uSkyTop; uniform vec3 uFogColor; uniform vec2 uFog; uniform vec3 uCamPos;
uniform float uFogPlaneY; uniform float uTime;
out vec4 oColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p); f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
// How much of the pixel footprint [x - w/2, x + w/2] (in cells) the band [a, b] of each cell
// covers: the box-filtered pulse train, exact at any distance, so far walls settle to the band's
// mean coverage instead of shimmering.
float bandIntegral(float x, float a, float b) { return floor(x) * (b - a) + clamp(fract(x), a, b) - a; }
float band(float x, float w, float a, float b) {
  w = max(w, 1e-4);
  return (bandIntegral(x + 0.5 * w, a, b) - bandIntegral(x - 0.5 * w, a, b)) / w;
}
void main() {
  vec3 n = normalize(vNormal);
  vec3 base = vColor.rgb;
  float alpha = vColor.w;
  int pattern = PATTERN;  // a constant in a variant: its compiler drops the other patterns' code
  float emissive = vExtra.x;
  if (pattern == 2) {  // the fog below the roofs: slow drifting clouds
    vec2 p = vWorld.xz * 0.03 + vec2(uTime * 0.02, uTime * 0.01);
    float c = noise(p) * 0.6 + noise(p * 2.7) * 0.3 + noise(p * 7.1) * 0.1;
    vec3 col = mix(uFogColor * 0.92, vec3(1.0), c * 0.55);
    float d = length(vWorld - uCamPos);
    col = mix(col, uFogColor, clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
    oColor = vec4(col, alpha);
    return;
  }
  if (pattern == 1) {  // buildings: window rows on the walls, tar and tiles on the roof
    if (abs(n.y) < 0.5) {
      vec2 uv = vec2(dot(vWorld.xz, abs(n.x) > 0.5 ? vec2(0, 1) : vec2(1, 0)), vWorld.y);
      vec2 c = uv / vec2(2.4, 3.2);
      vec2 fw = fwidth(c);
      float win = band(c.x, fw.x, 0.22, 0.78) * band(c.y, fw.y, 0.28, 0.8);
      // Each pane's own brightness fades to the mean once a cell shrinks below a few pixels.
      float lit = mix(hash(floor(c)), 0.5, clamp(max(fw.x, fw.y) * 3.0 - 0.5, 0.0, 1.0));
      vec3 glass = mix(vec3(0.16, 0.22, 0.32), vec3(0.55, 0.7, 0.85), 0.35 + 0.4 * lit);
      base = mix(base, glass, win * 0.85);
      base *= 0.92 + 0.08 * band(c.y, fw.y, 0.96, 1.0);
    } else if (n.y > 0.5) {  // roofs: warm grey tar with a tile grid, walls keep their colour
      base = mix(base, vec3(0.66, 0.63, 0.58), 0.6);
      vec2 t = vWorld.xz / 2.0 + 0.03;
      vec2 tw = fwidth(t);
      float joint = max(band(t.x, tw.x, 0.0, 0.06), band(t.y, tw.y, 0.0, 0.06));
      base *= 0.93 + 0.07 * joint;
      base *= 0.95 + 0.05 * noise(vWorld.xz * 0.7);
    }
  } else if (pattern == 3) {  // finish: checker on every face (the curtain's faces stand upright)
    vec2 uv = abs(n.y) > 0.5 ? vWorld.xz : vec2(abs(n.x) > 0.5 ? vWorld.z : vWorld.x, vWorld.y);
    vec2 c = uv * 0.75;  // two squares a cell
    vec2 fw = fwidth(c);
    vec2 h = vec2(band(c.x, fw.x, 0.0, 0.5), band(c.y, fw.y, 0.0, 0.5)) * 2.0 - 1.0;
    base = mix(vec3(0.08), vec3(0.97), 0.5 + 0.5 * h.x * h.y);
  } else if (pattern == 4) {  // hazard stripes
    float u = (vWorld.x + vWorld.y + vWorld.z) * 1.2;
    float s = band(u, fwidth(u), 0.5, 1.0);
    base = mix(base, base * 0.25, s * 0.6);
  }
  vec3 L = -uSunDir;
  float ndl = max(dot(n, L), 0.0);
  float hemi = n.y * 0.5 + 0.5;
  vec3 amb = uAmbient * mix(vec3(0.78, 0.74, 0.72), vec3(1.0) + uSkyTop * 0.15, hemi);
  vec3 V = normalize(uCamPos - vWorld);
  vec3 H = normalize(L + V);
  float specular = pow(max(dot(n, H), 0.0), 40.0) * 0.18;
  float rim = pow(1.0 - max(dot(n, V), 0.0), 3.0) * 0.12;
  vec3 col = base * (amb + uSunColor * ndl * 0.85) + uSunColor * specular + rim * uSkyTop;
  col = mix(col, base * 1.15, emissive);
  // Distance fog, and the walls fading into the fog layer below the roofs.
  float d = length(vWorld - uCamPos);
  float f = clamp((d - uFog.x) / ((uFog.y - uFog.x) * (1.0 + vExtra.z)), 0.0, 1.0);  // z: haze
  float below = clamp((uFogPlaneY + FOG_FADES_ABOVE - vWorld.y) / (FOG_FADES_ABOVE + FOG_HIDES_BELOW), 0.0, 1.0);
  f = max(f, below * below);
  if (vExtra.w > 0.0) alpha *= smoothstep(0.35 * vExtra.w, vExtra.w, d);  // w: near fade
  oColor = vec4(mix(col, uFogColor, f), alpha);
}
)";

// Puts the settings between #version, which has to come first, and the body. A negative pattern
// makes PATTERN an expression on the instance's extras, where adding 0.5 lets a stored 2.999 still
// truncate to 3. Other values become a constant; one without a branch, such as 0, keeps the plain
// instance colour. With 12 above and 10 below, a surface 1 unit over the fog plane gets below =
// (12 - 1) / 22 = 0.5, squared to a fog share of at least 0.25.
std::string litFs(int pattern) {
  const std::string which = pattern < 0 ? "int(vExtra.y + 0.5)" : std::to_string(pattern);
  return "#version 330 core\n#define PATTERN " + which + "\n#define FOG_FADES_ABOVE " + std::to_string(kFogFadesAbove) +
         ".0\n#define FOG_HIDES_BELOW " + std::to_string(kFogHidesBelow) + ".0\n" + kLitFsBody;
}

// The outline: each part grown about its centre by a world margin that keeps `uWorldPerPixel`
// x distance at any distance, and pushed `kPush` away from the camera: the model's own parts,
// nearer, cover the grown copies everywhere but round the silhouette.
const char* kOutlineVs = "#version 330 core\n" ROOFTOP_INSTANCE_INPUTS R"(
uniform mat4 uViewProj; uniform vec3 uCamPos; uniform float uWorldPerPixel;
const float kPush = 0.35;
void main() {
  mat4 m = instanceModel();
  mat3 m3 = mat3(m);
  vec3 s = vec3(length(m3[0]), length(m3[1]), length(m3[2]));
  float d = distance(uCamPos, m[3].xyz);
  // Pushed back, a copy looks smaller by d / (d + kPush): the margin makes up for it.
  float margin = uWorldPerPixel * (d + kPush);
  vec3 grownLocal = instancePos() * ((s * (d + kPush) / max(d, 1e-3) + 2.0 * margin) / max(s, vec3(1e-4)));
  vec3 w = (m * vec4(grownLocal, 1.0)).xyz;
  vec3 away = normalize(m[3].xyz - uCamPos);
  gl_Position = uViewProj * vec4(w + away * kPush, 1.0);
}
)";

// One flat, opaque colour without lighting or fog. It declares no inputs because kOutlineVs passes
// on nothing but the position.
const char* kOutlineFs = R"(#version 330 core
uniform vec3 uOutlineColor;
out vec4 oColor;
void main() { oColor = vec4(uOutlineColor, 1.0); }
)";

// One triangle over the whole target, on the far plane: drawn after the opaque passes, it fills
// only what they left at the cleared depth.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Rebuilds the view ray by taking the pixel back to world space at the near (-1) and far (+1) ends
// of the depth range. Each point is divided by its w before the subtraction, since the inverse of
// a perspective matrix leaves w other than 1. The clamp keeps pow from getting a negative base. At
// dir.y = 0.25 the gradient is already about 47% of the way to uSkyTop; below the horizon it
// reaches the fog colour at dir.y = -0.25. The two powers of s draw a tight sun disc inside a wide
// glow.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj; uniform vec3 uSkyTop; uniform vec3 uSkyHorizon; uniform vec3 uFogColor;
uniform vec3 uSunDir; uniform vec3 uSunColor;
out vec4 oColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float h = dir.y;
  vec3 col = mix(uSkyHorizon, uSkyTop, pow(clamp(h, 0.0, 1.0), 0.55));
  col = mix(col, uFogColor, clamp(-h * 4.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  col += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.18);
  oColor = vec4(col, 1.0);
}
)";

// Fades the instance's colour outwards from the middle. A unit primitive's local radius ends at
// 0.5, so doubling it puts r = 1 at the rim: full alpha up to r = 0.35, half at 0.675, none from 1
// on. Measuring in vLocal ties the fade to the shape however the model scales it.
const char* kShadowFs = R"(#version 330 core
in vec3 vWorld; in vec3 vNormal; flat in vec4 vColor; flat in vec4 vExtra; in vec3 vLocal; in vec3 vScale;
out vec4 oColor;
void main() {
  float r = length(vLocal.xz) * 2.0;
  oColor = vec4(vColor.rgb, vColor.w * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

// Places one quad corner, aCorner running from -1 to 1 on both axes. A zero iStretch gives a
// square facing the camera, s being half its side. Otherwise the quad runs from p to p + iStretch
// and widens along the cross product of the stretch and the view direction, so it turns about its
// own axis towards the camera. With iStretch = (0, 2, 0) and s = 0.1 it is 2 long and 0.2 wide.
const char* kParticleVs = R"(#version 330 core
layout(location=0) in vec2 aCorner;
layout(location=1) in vec4 iPosSize;
layout(location=2) in vec4 iColor;
layout(location=3) in vec3 iStretch;
uniform mat4 uViewProj; uniform vec3 uCamRight; uniform vec3 uCamUp; uniform vec3 uCamPos;
out vec4 vColor; out vec2 vUv;
void main() {
  vec3 p = iPosSize.xyz;
  float s = iPosSize.w;
  vec3 w;
  if (dot(iStretch, iStretch) > 0.0) {
    vec3 axis = iStretch;
    vec3 side = normalize(cross(axis, p - uCamPos)) * s;
    w = p + axis * (aCorner.y * 0.5 + 0.5) + side * aCorner.x;
  } else {
    w = p + (uCamRight * aCorner.x + uCamUp * aCorner.y) * s;
  }
  vColor = iColor; vUv = aCorner;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Rounds the quad off through alpha: solid to r = 0.55, half at 0.775 and gone at r = 1, the
// middle of each edge, so the corners at about 1.41 don't show. On a stretched particle the circle
// becomes an ellipse.
const char* kParticleFs = R"(#version 330 core
in vec4 vColor; in vec2 vUv;
out vec4 oColor;
void main() {
  float r = length(vUv);
  float a = 1.0 - smoothstep(0.55, 1.0, r);
  oColor = vec4(vColor.rgb, vColor.w * a);
}
)";
}  // namespace engine::shaders
