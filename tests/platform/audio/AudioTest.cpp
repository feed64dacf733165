#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"

using namespace engine::audio;

namespace {
constexpr int kRate = 44100;

int zeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}
float peak(const float* s, size_t n) {
  float p = 0;
  for (size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}
ToneLayer sine(float f0, float f1, float dur, float gain) {
  ToneLayer l;
  l.freqFrom = f0;
  l.freqTo = f1;
  l.duration = dur;
  l.gain = gain;
  l.attack = l.release = 0;
  return l;
}
}  // namespace

TEST(Synth, ToneHasItsPitchLengthAndLevelAndGlides) {
  const auto flat = synthesize({{sine(1000, 1000, 0.1f, 0.5f)}}, kRate);
  ASSERT_EQ(flat.size(), 4410u);
  EXPECT_NEAR(zeroCrossings(flat, 0, flat.size()), 200, 2);  // two per period
  EXPECT_NEAR(peak(flat.data(), flat.size()), 0.5f, 0.01f);

  const auto sweep = synthesize({{sine(200, 1600, 0.4f, 0.5f)}}, kRate);
  const size_t q = sweep.size() / 4;
  EXPECT_GT(zeroCrossings(sweep, 3 * q, sweep.size()), 4 * zeroCrossings(sweep, 0, q));

  // Layers start where they say, and the same recipe gives the same samples (noise included).
  ToneLayer late = sine(500, 500, 0.05f, 0.4f);
  late.start = 0.2f;
  ToneLayer noise = late;
  noise.wave = Wave::Noise;
  const ClipRecipe r{{late, noise}};
  const auto a = synthesize(r, kRate), b = synthesize(r, kRate);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), size_t(0.25f * kRate));
  EXPECT_EQ(peak(a.data(), size_t(0.2f * kRate) - 1), 0.f);
}

TEST(Synth, LoopWrapsNotesPastItsEndToTheStart) {
  MusicRecipe m;
  m.bpm = 120;
  m.stepsPerBeat = 4;
  m.steps = 16;  // 2 s
  Track t;
  t.instrument = sine(440, 440, 0, 0);
  t.notes = {{15, 4, 69, 0.5f}};  // starts on the last step, runs three steps past the end
  m.tracks = {t};
  const auto s = synthesizeLoop(m, kRate);
  ASSERT_EQ(s.size(), size_t(2 * kRate));
  const size_t step = s.size() / 16;
  EXPECT_GT(peak(s.data(), step), 0.3f);             // the wrapped part
  EXPECT_EQ(peak(s.data() + 4 * step, 10 * step), 0.f);  // silence between
  EXPECT_GT(peak(s.data() + 15 * step, step), 0.3f);
}

TEST(Mixer, PlaysClipsToTheirEndAndStealsTheOldestVoice) {
  Mixer mx(kRate, 2);
  EXPECT_FALSE(mx.play("missing"));
  mx.addClip("beep", std::vector<float>(1000, 0.5f));
  mx.addClip("long", std::vector<float>(100000, 0.5f));
  ASSERT_TRUE(mx.play("beep"));
  std::vector<float> out(2 * 600);
  mx.mix(out.data(), 600);
  EXPECT_GT(peak(out.data(), out.size()), 0.2f);
  EXPECT_EQ(mx.activeVoices(), 1);
  mx.mix(out.data(), 600);  // 400 frames left of the clip, then silence
  EXPECT_GT(std::fabs(out[2 * 399]), 0.1f);
  EXPECT_EQ(out[2 * 400], 0.f);
  EXPECT_EQ(mx.activeVoices(), 0);

  mx.play("long");
  mx.play("long");
  mx.play("beep");  // both voices busy: replaces the oldest
  EXPECT_EQ(mx.activeVoices(), 2);
  mx.mix(out.data(), 600);
  mx.mix(out.data(), 600);
  EXPECT_EQ(mx.activeVoices(), 1);  // the beep ended; one long clip plays on
}

TEST(Mixer, PansMutesAndLoopsMusic) {
  Mixer mx(kRate, 4);
  mx.addClip("tone", std::vector<float>(20000, 0.5f));
  std::vector<float> out(2 * 256);
  mx.play("tone", 1, -1);
  mx.mix(out.data(), 256);
  EXPECT_GT(std::fabs(out[0]), 0.2f);
  EXPECT_LT(std::fabs(out[1]), 1e-3f);

  mx.setMuted(true);
  mx.mix(out.data(), 256);
  EXPECT_EQ(peak(out.data(), out.size()), 0.f);
  mx.setMuted(false);

  Mixer music(kRate, 1);
  music.addClip("loop", std::vector<float>(300, 0.8f));
  music.setMusic("loop", 0.001f);
  std::vector<float> many(2 * 2000);
  music.mix(many.data(), 2000);  // far past the loop's 300 frames: it keeps playing
  EXPECT_GT(std::fabs(many[2 * 1999]), 0.1f);
  music.setMusic("", 0.01f);  // fades out within 441 frames and stops
  music.mix(many.data(), 2000);
  EXPECT_EQ(many[2 * 1999], 0.f);
  EXPECT_EQ(music.music(), "");

  // Music asked for before its clip is made starts once the clip is there.
  Mixer late(kRate, 1);
  late.setMusic("menu", 0.001f);
  late.mix(many.data(), 100);
  EXPECT_EQ(peak(many.data(), 200), 0.f);
  late.addClip("menu", std::vector<float>(300, 0.8f));
  late.setMusic("menu", 0.001f);
  late.mix(many.data(), 200);
  EXPECT_GT(std::fabs(many[2 * 199]), 0.1f);
}
