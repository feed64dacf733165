#pragma once
// Sounds made in code: a clip is a sum of short tone layers (waveform, pitch sweep, envelope) and a
// music loop is notes on a step grid. Nothing is loaded from files; the same recipe always gives the
// same samples (noise comes from a fixed-seed generator).
#include <cstdint>
#include <string>
#include <vector>

namespace engine::audio {

enum class Wave : uint8_t { Sine, Triangle, Square, Saw, Noise };

/// One layer of a clip. Times in seconds from the clip's start, pitches in Hz.
struct ToneLayer {
  Wave wave = Wave::Sine;
  float start = 0;      // when the layer begins
  float duration = 0.1f;
  float freqFrom = 440; // pitch at the layer's start ...
  float freqTo = 440;   // ... glides exponentially to this at its end
  float gain = 0.5f;    // peak amplitude, 0..1
  float attack = 0.005f;  // linear rise, seconds
  float release = 0.05f;  // linear fall at the end, seconds
  float decay = 0;        // extra exponential fall over the layer (1/s); 0 keeps the level
  float duty = 0.5f;      // square waves: fraction of the period that is high
  float lowpass = 0;      // one-pole low-pass cut-off in Hz (0: none); softens noise and squares
  float vibratoHz = 0, vibratoDepth = 0;  // pitch wobble: rate and depth (fraction of the pitch)
  float tremoloHz = 0;                     // amplitude wobble rate (full depth)
};

struct ClipRecipe {
  std::vector<ToneLayer> layers;
};

/// Renders a recipe as mono samples in -1..1 at `sampleRate`. Its length is the end of its last layer.
std::vector<float> synthesize(const ClipRecipe& r, int sampleRate);

/// A note of a music loop: `step` and `length` count grid steps; `midi` 69 is A4 (440 Hz).
struct Note {
  int step = 0;
  int length = 1;
  int midi = 69;
  float gain = 0.3f;
};
/// A voice of a music loop: one instrument (its layer shape; start, duration and pitch come from the
/// notes) and its notes.
struct Track {
  ToneLayer instrument;
  std::vector<Note> notes;
  bool drumPitchDrop = false;  // kick drums: each note glides down to a quarter of its pitch
};
struct MusicRecipe {
  float bpm = 120;
  int stepsPerBeat = 4;
  int steps = 64;  // loop length in grid steps
  std::vector<Track> tracks;
};

/// Renders a loop whose last sample joins its first: notes that run past the end wrap round.
std::vector<float> synthesizeLoop(const MusicRecipe& m, int sampleRate);

/// Pitch in Hz of a MIDI note number.
float midiHz(int midi);
}  // namespace engine::audio
