#pragma once
// Mixes named clips and one music loop into stereo frames. Single-threaded by itself: the audio
// device locks around every call (the sound card's thread calls `mix`).
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::audio {

class Mixer {
 public:
  explicit Mixer(int sampleRate = 44100, int voices = 16);
  int sampleRate() const { return rate_; }

  /// Stores a mono clip (-1..1) under `name`; a clip of the same name is replaced.
  void addClip(const std::string& name, std::vector<float> samples);
  bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
  /// Length of a stored clip in seconds (0 when unknown).
  float clipSeconds(const std::string& name) const;

  /// Starts a clip once at `gain` (0..1) and `pan` (-1 left .. 1 right). False when the clip is
  /// unknown. With every voice busy the oldest one is taken.
  bool play(const std::string& name, float gain = 1, float pan = 0);
  /// Loops a clip as the music; a change fades the old loop out and the new one in (`fade` seconds).
  /// An empty name fades the music out.
  void setMusic(const std::string& name, float fade = 0.5f);
  const std::string& music() const { return musicName_; }

  /// Muted, the mixer writes silence and keeps its place in the music.
  void setMuted(bool m) { muted_ = m; }
  bool muted() const { return muted_; }
  void setEffectsGain(float g) { effectsGain_ = g; }
  void setMusicGain(float g) { musicGain_ = g; }

  /// Writes `frames` interleaved stereo frames (L, R) in -1..1 and advances every voice.
  void mix(float* out, size_t frames);
  /// Voices playing a clip right now (music not counted).
  int activeVoices() const;

 private:
  using Samples = std::shared_ptr<const std::vector<float>>;
  struct Voice {
    Samples clip;
    size_t pos = 0;
    float gainL = 0, gainR = 0;
    unsigned long age = 0;
  };
  struct Loop {
    Samples clip;
    size_t pos = 0;
    float level = 0, target = 0;  // fade level 0..1
  };
  void mixLoop(Loop& l, float* out, size_t frames, float step);

  int rate_;
  std::unordered_map<std::string, Samples> clips_;
  std::vector<Voice> voices_;
  Loop music_, fading_;
  std::string musicName_;
  float fadeSeconds_ = 0.5f;
  float effectsGain_ = 0.7f, musicGain_ = 0.35f;
  bool muted_ = false;
  unsigned long started_ = 0;
};
}  // namespace engine::audio
