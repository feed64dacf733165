/*
 * Computes sound samples from recipes. Both entry points size a buffer, let renderLayer add each
 * tone layer into it, and then limit the sum: a clip is clamped, a music loop is squashed with
 * tanh. A loop turns each note into a layer of its track's instrument and lets tails wrap to the
 * start. One noise generator runs through all layers of a render, so their order affects the noise
 * samples.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {
constexpr float kTwoPi = 6.28318530718f;

// A small fixed-seed generator: the same noise on every run and every platform.
struct Noise {
  // The state must not be zero: xor and shifts would then yield zero for ever.
  uint32_t s = 0x9E3779B9u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) * (2.0f / 4294967295.0f) - 1.0f;
  }
};

float waveAt(Wave w, float phase, float duty, Noise& n) {
  switch (w) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    // Phase 0 gives -1, 0.5 gives 1, and the wave falls back to -1 towards phase 1.
    case Wave::Triangle: return 1.f - 4.f * std::fabs(phase - 0.5f);
    case Wave::Square: return phase < duty ? 1.f : -1.f;
    case Wave::Saw: return 2.f * phase - 1.f;
    // Noise ignores the phase, so pitch, glide and vibrato have no effect on it.
    case Wave::Noise: return n.next();
  }
  return 0;
}

// Adds one layer into `out` starting at sample `first` (which may wrap round when `wrap`).
void renderLayer(const ToneLayer& l, int sampleRate, std::vector<float>& out, size_t first, bool wrap, Noise& noise) {
  const size_t count = size_t(std::max(0.f, l.duration) * float(sampleRate));
  if (count == 0 || out.empty()) return;
  const float dt = 1.f / float(sampleRate);
  // Pitches are held at 1 Hz or more to keep the logarithm finite. The glide is even in octaves:
  // from 440 to 110 Hz it passes 220 halfway.
  const float f0 = std::max(1.f, l.freqFrom), f1 = std::max(1.f, l.freqTo);
  const float glide = std::log(f1 / f0);
  // A coefficient of 1 makes the filter below pass its input unchanged.
  const float lpA = l.lowpass > 0 ? 1.f - std::exp(-kTwoPi * l.lowpass * dt) : 1.f;
  float phase = 0, lp = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = float(i) * dt;
    const float u = float(i) / float(count);
    float f = f0 * std::exp(glide * u);
    if (l.vibratoDepth > 0) f *= 1.f + l.vibratoDepth * std::sin(kTwoPi * l.vibratoHz * t);
    // Phase is accumulated from the momentary pitch, not computed from the time, so a changing
    // pitch causes no jumps in the wave.
    phase += f * dt;
    phase -= std::floor(phase);
    float v = waveAt(l.wave, phase, l.duty, noise);
    lp += lpA * (v - lp);
    v = lp;
    float env = l.gain;
    if (l.attack > 0 && t < l.attack) env *= t / l.attack;
    // The release is measured back from the end, so the fade lies inside the duration.
    const float left = l.duration - t;
    if (l.release > 0 && left < l.release) env *= std::max(0.f, left / l.release);
    if (l.decay > 0) env *= std::exp(-l.decay * t);
    if (l.tremoloHz > 0) env *= 0.5f + 0.5f * std::sin(kTwoPi * l.tremoloHz * t);
    size_t k = first + i;
    if (k >= out.size()) {
      // A one-shot is cut at the buffer's end; a loop carries on at its start, index 1005 of 1000
      // landing on 5.
      if (!wrap) break;
      k %= out.size();
    }
    out[k] += v * env;
  }
}
}  // namespace

// Twelve notes double the pitch: 69 gives 440 Hz, 81 gives 880.
float midiHz(int midi) { return 440.f * std::pow(2.f, float(midi - 69) / 12.f); }

std::vector<float> synthesize(const ClipRecipe& r, int sampleRate) {
  float end = 0;
  for (const ToneLayer& l : r.layers) end = std::max(end, l.start + l.duration);
  std::vector<float> out(size_t(end * float(sampleRate)), 0.f);
  Noise noise;
  for (const ToneLayer& l : r.layers) renderLayer(l, sampleRate, out, size_t(l.start * float(sampleRate)), false, noise);
  for (float& s : out) s = std::clamp(s, -1.f, 1.f);
  return out;
}

std::vector<float> synthesizeLoop(const MusicRecipe& m, int sampleRate) {
  // Seconds per grid step: 120 bpm with 4 steps per beat gives 0.125 s, so 64 steps last 8 s.
  const float stepSec = 60.f / std::max(1.f, m.bpm) / float(std::max(1, m.stepsPerBeat));
  std::vector<float> out(size_t(float(std::max(1, m.steps)) * stepSec * float(sampleRate)), 0.f);
  Noise noise;
  for (const Track& t : m.tracks)
    for (const Note& n : t.notes) {
      ToneLayer l = t.instrument;
      l.duration = float(std::max(1, n.length)) * stepSec;
      l.freqFrom = midiHz(n.midi);
      l.freqTo = t.drumPitchDrop ? l.freqFrom * 0.25f : l.freqFrom;
      l.gain = n.gain;
      const size_t first = size_t(float(((n.step % m.steps) + m.steps) % m.steps) * stepSec * float(sampleRate));
      renderLayer(l, sampleRate, out, first, true, noise);
    }
  // Soft limit: chords add up past 1.
  for (float& s : out) s = std::tanh(s);
  return out;
}
}  // namespace engine::audio
