/*
 * Sums one-shot voices and looping music into stereo float frames. Clips are kept by name as
 * shared sample buffers; play and setMusic put a reference to one into a voice or loop, and mix
 * reads on from the position stored there. Music uses two loops, the current one rising and the
 * previous one falling, so a change crossfades.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

// At least one voice must exist, because play takes the oldest when none is free.
Mixer::Mixer(int sampleRate, int voices) : rate_(std::max(8000, sampleRate)), voices_(size_t(std::max(1, voices))) {}

void Mixer::addClip(const std::string& name, std::vector<float> samples) {
  // Voices and loops share ownership of their samples, so replacing a clip leaves sounds already
  // playing on the old ones.
  clips_[name] = std::make_shared<const std::vector<float>>(std::move(samples));
}

float Mixer::clipSeconds(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? 0.f : float(it->second->size()) / float(rate_);
}

bool Mixer::play(const std::string& name, float gain, float pan) {
  auto it = clips_.find(name);
  if (it == clips_.end() || it->second->empty()) return false;
  Voice* v = nullptr;
  for (Voice& c : voices_)
    if (!c.clip) {
      v = &c;
      break;
    }
  if (!v) v = &*std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) { return a.age < b.age; });
  // The range -1..1 becomes an angle from 0 to a quarter turn. At full gain, pan 0 gives about
  // 0.707 on both sides and pan -1 gives 1 left, 0 right.
  pan = std::clamp(pan, -1.f, 1.f);
  gain = std::clamp(gain, 0.f, 1.f);
  // Constant-power pan.
  const float a = (pan + 1.f) * 0.785398f;
  *v = Voice{it->second, 0, gain * std::cos(a), gain * std::sin(a), ++started_};
  return true;
}

void Mixer::setMusic(const std::string& name, float fade) {
  // The same name again changes nothing, unless its clip has arrived since it was asked for.
  if (name == musicName_ && (music_.clip || !clips_.count(name))) return;
  fadeSeconds_ = std::max(0.001f, fade);
  // The outgoing loop keeps its position and level, so a change in the middle of a fade-in falls
  // from there without a jump.
  fading_ = music_;
  fading_.target = 0;
  music_ = Loop{};
  musicName_ = name;
  if (auto it = clips_.find(name); it != clips_.end() && !it->second->empty()) {
    music_.clip = it->second;
    music_.target = 1;
  }
}

int Mixer::activeVoices() const {
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return bool(v.clip); }));
}

void Mixer::mixLoop(Loop& l, float* out, size_t frames, float step) {
  if (!l.clip) return;
  const std::vector<float>& s = *l.clip;
  for (size_t i = 0; i < frames; ++i) {
    if (l.level < l.target) l.level = std::min(l.target, l.level + step);
    else if (l.level > l.target) l.level = std::max(l.target, l.level - step);
    const float v = s[l.pos] * l.level * musicGain_;
    out[2 * i] += v;
    out[2 * i + 1] += v;
    if (++l.pos == s.size()) l.pos = 0;
  }
  if (l.level <= 0 && l.target <= 0) l = Loop{};
}

void Mixer::mix(float* out, size_t frames) {
  std::fill(out, out + 2 * frames, 0.f);
  // Level change per frame: a 0.5 s fade at 44100 Hz takes 22050 frames.
  const float step = 1.f / (fadeSeconds_ * float(rate_));
  mixLoop(fading_, out, frames, step);
  mixLoop(music_, out, frames, step);
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    const std::vector<float>& s = *v.clip;
    const size_t n = std::min(frames, s.size() - v.pos);
    for (size_t i = 0; i < n; ++i) {
      const float x = s[v.pos + i] * effectsGain_;
      out[2 * i] += x * v.gainL;
      out[2 * i + 1] += x * v.gainR;
    }
    v.pos += n;
    if (v.pos >= s.size()) v = Voice{};
  }
  // Silencing comes after mixing so that positions and fades still advance.
  if (muted_) {
    std::fill(out, out + 2 * frames, 0.f);
    return;
  }
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::tanh(out[i]);
}
}  // namespace engine::audio
