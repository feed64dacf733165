/*
 * Builds synthesis recipes: layered ones for the clips and note-by-note ones for the two music
 * loops. A layer starts in tone(), is refined by with() or by direct field writes, and is appended
 * to a recipe, where bell() adds two at once. makeClips() pairs the finished recipes with their
 * names, while raceLoop() and menuLoop() expand a chord table into notes on a step grid. The two
 * public functions build their list on the first call and hand out the same one afterwards.
 */
#include "presentation/GameSounds.h"

namespace game::sounds {
using engine::audio::ClipRecipe;
using engine::audio::MusicRecipe;
using engine::audio::Note;
using engine::audio::ToneLayer;
using engine::audio::Track;
using engine::audio::Wave;
using engine::audio::midiHz;

namespace {
// A layer in one line: wave, start, duration, pitch from -> to, gain.
ToneLayer tone(Wave w, float start, float dur, float f0, float f1, float gain) {
  ToneLayer l;
  l.wave = w;
  l.start = start;
  l.duration = dur;
  l.freqFrom = f0;
  l.freqTo = f1;
  l.gain = gain;
  // The release follows the length: a 0.14 s layer gets 0.07 s. Music instruments pass a duration
  // of 0 and so get no release unless they set one themselves.
  l.release = dur * 0.5f;
  return l;
}
// Works on a copy and overwrites both fields, so leaving out decay resets it to 0.
ToneLayer with(ToneLayer l, float lowpass, float decay = 0) {
  l.lowpass = lowpass;
  l.decay = decay;
  return l;
}
// A bright bell: a sine with a quieter octave, decaying.
void bell(ClipRecipe& r, float start, int midi, float gain, float dur = 0.5f) {
  r.layers.push_back(with(tone(Wave::Sine, start, dur, midiHz(midi), midiHz(midi), gain), 0, 6));
  // The octave (12 semitones up, twice the frequency) is shorter and decays faster, so the ring
  // ends on the plain note. A 0.3 s bell at gain 0.26 gets an octave of 0.18 s at 0.078.
  r.layers.push_back(with(tone(Wave::Sine, start, dur * 0.6f, midiHz(midi + 12), midiHz(midi + 12), gain * 0.3f), 0, 9));
}

std::vector<std::pair<std::string, ClipRecipe>> makeClips() {
  std::vector<std::pair<std::string, ClipRecipe>> c;
  auto add = [&](const char* name, ClipRecipe r) { c.emplace_back(name, std::move(r)); };
  {  // a springy hop up
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Square, 0, 0.14f, 260, 620, 0.28f), 2400));
    // back() is the layer pushed last, so this must stay ahead of the next push_back.
    r.layers.back().duty = 0.3f;
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.05f, 1, 1, 0.15f), 3000));
    add(Jump, r);
  }
  {  // a soft thud on the roof
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Sine, 0, 0.12f, 140, 60, 0.6f), 0, 18));
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.09f, 1, 1, 0.35f), 900, 25));
    add(Land, r);
  }
  {  // cloth and gravel on the roof
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.42f, 1, 1, 0.75f), 1500, 3));
    r.layers.back().attack = 0.04f;
    add(Slide, r);
  }
  {  // a hand slap and a swish over the obstacle
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.04f, 1, 1, 0.5f), 4000, 40));
    r.layers.push_back(with(tone(Wave::Triangle, 0.03f, 0.16f, 420, 880, 0.3f), 0));
    add(Vault, r);
  }
  {  // three quick grips up the wall
    ClipRecipe r;
    // The grips start at 0, 0.09 and 0.18 s, and each is pitched 80 Hz above the one before: 300,
    // 380, 460.
    for (int i = 0; i < 3; ++i) {
      r.layers.push_back(with(tone(Wave::Noise, 0.09f * float(i), 0.05f, 1, 1, 0.4f), 2500, 30));
      r.layers.push_back(with(tone(Wave::Triangle, 0.09f * float(i), 0.06f, 300.f + 80.f * float(i), 340.f + 80.f * float(i), 0.25f), 0));
    }
    add(Climb, r);
  }
  {  // fast steps along the wall
    ClipRecipe r;
    ToneLayer l = with(tone(Wave::Noise, 0, 0.5f, 1, 1, 0.7f), 2200);
    l.tremoloHz = 14;
    r.layers.push_back(l);
    add(WallRun, r);
  }
  {  // a rising rush
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Saw, 0, 0.42f, 180, 1100, 0.22f), 3000));
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.42f, 1, 1, 0.18f), 5000));
    r.layers.back().attack = 0.2f;
    add(Boost, r);
  }
  {  // a bright arpeggio through the gate
    ClipRecipe r;
    const int notes[] = {76, 80, 83, 88};
    // The starts are closer (0.055 s) than the bells are long (0.3 s), so the notes ring over each
    // other; the last ends at 0.465 s.
    for (int i = 0; i < 4; ++i) bell(r, 0.055f * float(i), notes[i], 0.26f, 0.3f);
    add(Gate, r);
  }
  {  // dropping away into the fog
    ClipRecipe r;
    ToneLayer l = tone(Wave::Sine, 0, 0.7f, 900, 110, 0.36f);
    l.vibratoHz = 7;
    l.vibratoDepth = 0.03f;
    r.layers.push_back(l);
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.7f, 1, 1, 0.12f), 700));
    add(Fall, r);
  }
  {  // back on a roof
    ClipRecipe r;
    bell(r, 0, 67, 0.3f, 0.35f);
    bell(r, 0.08f, 74, 0.3f, 0.45f);
    add(Respawn, r);
  }
  {  // crossing the line: a bell chord
    ClipRecipe r;
    for (int m : {72, 76, 79, 84}) bell(r, 0, m, 0.2f, 0.9f);
    add(Finish, r);
  }
  {  // a short fanfare
    ClipRecipe r;
    const int notes[] = {72, 76, 79, 84, 79, 84};
    const float at[] = {0, 0.12f, 0.24f, 0.36f, 0.56f, 0.68f};
    for (int i = 0; i < 6; ++i) {
      // The short notes last 0.14 s but mostly start 0.12 s apart, so they join up; only the
      // fourth leaves a gap, from 0.50 to 0.56 s. The sixth is held and ends at 1.28 s. Both
      // arrays must keep as many entries as the loop has turns.
      ToneLayer l = with(tone(Wave::Square, at[i], i == 5 ? 0.6f : 0.14f, midiHz(notes[i]), midiHz(notes[i]), 0.16f), 3500);
      l.duty = 0.25f;
      r.layers.push_back(l);
      bell(r, at[i], notes[i] - 12, 0.14f, i == 5 ? 0.7f : 0.2f);
    }
    add(Win, r);
  }
  {  // a falling minor line
    ClipRecipe r;
    const int notes[] = {67, 63, 60, 55};
    for (int i = 0; i < 4; ++i) {
      // Notes of 0.22 s every 0.2 s overlap slightly. The last is held from 0.6 to 1.3 s and alone
      // gets a vibrato depth above 0.
      ToneLayer l = with(tone(Wave::Triangle, 0.2f * float(i), i == 3 ? 0.7f : 0.22f, midiHz(notes[i]), midiHz(notes[i]), 0.3f), 0);
      l.vibratoHz = 5;
      l.vibratoDepth = i == 3 ? 0.01f : 0;
      r.layers.push_back(l);
    }
    add(Lose, r);
  }
  {  // a glinting key
    ClipRecipe r;
    bell(r, 0, 88, 0.22f, 0.25f);
    bell(r, 0.07f, 95, 0.2f, 0.4f);
    add(Key, r);
  }
  {  // the lid creaks, then treasure
    ClipRecipe r;
    ToneLayer creak = with(tone(Wave::Saw, 0, 0.25f, 110, 170, 0.16f), 900);
    creak.vibratoHz = 30;
    creak.vibratoDepth = 0.08f;
    r.layers.push_back(creak);
    // The first bell starts at 0.22 s, just before the creak ends at 0.25 s; the notes climb by
    // three semitones from 79 to 91.
    for (int i = 0; i < 5; ++i) bell(r, 0.22f + 0.06f * float(i), 79 + 3 * i, 0.16f, 0.4f);
    add(Chest, r);
  }
  {  // two quick high notes
    ClipRecipe r;
    ToneLayer a = with(tone(Wave::Square, 0, 0.07f, midiHz(83), midiHz(83), 0.18f), 5000);
    // Starts exactly where the first note ends, so a change to that length must be made here too.
    ToneLayer b = with(tone(Wave::Square, 0.07f, 0.28f, midiHz(88), midiHz(88), 0.18f), 5000, 6);
    a.duty = b.duty = 0.25f;
    r.layers = {a, b};
    add(Coin, r);
  }
  {  // a soft click
    ClipRecipe r;
    r.layers.push_back(with(tone(Wave::Sine, 0, 0.05f, 1400, 700, 0.3f), 0, 40));
    r.layers.push_back(with(tone(Wave::Noise, 0, 0.015f, 1, 1, 0.15f), 6000));
    add(Button, r);
  }
  return c;
}

// Chord roots and qualities of a four-bar loop; each chord lasts one bar.
struct Chord {
  // A MIDI note number; the loops add 3 or 4 semitones for the third and 7 for the fifth.
  int root;
  bool minor;
};

MusicRecipe raceLoop() {
  MusicRecipe m;
  // One step lasts 60 / (132 * 4) = 0.114 s, so the 128 steps take about 14.5 s.
  m.bpm = 132;
  m.stepsPerBeat = 4;
  m.steps = 16 * 8;  // eight bars of 16 steps
  // A minor, F, C, G, A minor, F, G, E: the closing E major pulls back to the A minor that opens
  // the loop.
  const Chord chords[] = {{57, true}, {53, false}, {48, false}, {55, false}, {57, true}, {53, false}, {55, false}, {52, false}};
  Track bass, arp, kick, snare, hat;
  // The zeros are placeholders: an instrument gives only the timbre, and the notes below carry
  // step, length, pitch and gain.
  bass.instrument = with(tone(Wave::Square, 0, 0, 0, 0, 0), 700);
  bass.instrument.duty = 0.5f;
  bass.instrument.release = 0.04f;
  arp.instrument = with(tone(Wave::Square, 0, 0, 0, 0, 0), 2600, 6);
  arp.instrument.duty = 0.25f;
  arp.instrument.release = 0.03f;
  kick.instrument = with(tone(Wave::Sine, 0, 0, 0, 0, 0), 0, 14);
  kick.drumPitchDrop = true;
  snare.instrument = with(tone(Wave::Noise, 0, 0, 0, 0, 0), 3200, 22);
  hat.instrument = with(tone(Wave::Noise, 0, 0, 0, 0, 0), 9000, 60);
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& c = chords[bar];
    const int third = c.root + (c.minor ? 3 : 4), fifth = c.root + 7;
    // Eight notes, one for every second step, so the pattern runs once per bar. Over A minor (root
    // 57) it is 69, 72, 76, 84, 76, 72, 81, 76.
    const int arpNotes[] = {c.root + 12, third + 12, fifth + 12, third + 24, fifth + 12, third + 12, c.root + 24, fifth + 12};
    for (int s = 0; s < 16; ++s) {
      const int step = bar * 16 + s;
      // Steps 6 and 14 take the fifth, the others the root, an octave down: 45 and 52 for root 57.
      // Steps on a beat are louder.
      if (s % 2 == 0) bass.notes.push_back({step, 2, (s % 8 == 6 ? fifth : c.root) - 12, s % 4 == 0 ? 0.34f : 0.26f});
      if (s % 2 == 0) arp.notes.push_back({step, 2, arpNotes[(s / 2) % 8], 0.1f});
      if (s % 4 == 0) kick.notes.push_back({step, 2, 50, 0.7f});
      // Steps 4 and 12, the second and fourth beats; the kick falls on all four and the hat on the
      // odd steps between.
      if (s % 8 == 4) snare.notes.push_back({step, 2, 60, 0.34f});
      if (s % 2 == 1) hat.notes.push_back({step, 1, 90, 0.09f});
    }
  }
  // Copies the tracks, so their notes must be complete by now.
  m.tracks = {bass, arp, kick, snare, hat};
  return m;
}

MusicRecipe menuLoop() {
  MusicRecipe m;
  // One step lasts 60 / (90 * 2) = 0.333 s, so the 32 steps take about 10.7 s.
  m.bpm = 90;
  m.stepsPerBeat = 2;
  m.steps = 8 * 4;  // four bars of eight steps
  const Chord chords[] = {{48, false}, {57, true}, {53, false}, {55, false}};
  Track pad, bell, bass;
  pad.instrument = with(tone(Wave::Triangle, 0, 0, 0, 0, 0), 1800);
  pad.instrument.attack = 0.25f;
  pad.instrument.release = 0.4f;
  pad.instrument.vibratoHz = 4;
  pad.instrument.vibratoDepth = 0.004f;
  bell.instrument = with(tone(Wave::Sine, 0, 0, 0, 0, 0), 0, 4);
  bass.instrument = with(tone(Wave::Sine, 0, 0, 0, 0, 0), 0, 1.5f);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    const int third = c.root + (c.minor ? 3 : 4), fifth = c.root + 7;
    for (int n : {c.root + 12, third + 12, fifth + 12}) pad.notes.push_back({bar * 8, 8, n, 0.1f});
    bass.notes.push_back({bar * 8, 8, c.root - 12, 0.28f});
    const int melody[] = {fifth + 24, third + 24, c.root + 24, third + 24};
    // The offsets in the bar are 0, 3, 4 and 7: the second and fourth notes come a step late, and
    // the fourth runs one step past the bar line.
    for (int i = 0; i < 4; ++i) bell.notes.push_back({bar * 8 + 2 * i + (i % 2), 2, melody[i], 0.09f});
  }
  m.tracks = {pad, bell, bass};
  return m;
}
}  // namespace

const std::vector<std::pair<std::string, ClipRecipe>>& clipRecipes() {
  // Built once and kept until the program ends, so callers may hold on to the reference.
  static const auto clips = makeClips();
  return clips;
}

const std::vector<std::pair<std::string, MusicRecipe>>& musicRecipes() {
  static const std::vector<std::pair<std::string, MusicRecipe>> music = {{RaceMusic, raceLoop()}, {MenuMusic, menuLoop()}};
  return music;
}
}  // namespace game::sounds
