// `rooftop sounds DIR`: writes every game sound and music loop as a WAV file, to listen to them
// outside the game (they are made in code; nothing is loaded).
#include "Sounds.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"
#include "presentation/GameSounds.h"

namespace game {
namespace {
constexpr int kRate = 44100;

// Writes the value's bytes in the machine's own order; WAV fields are little-endian, so this
// relies on a little-endian machine.
template <class T>
void put(std::ofstream& f, T v) {
  f.write(reinterpret_cast<const char*>(&v), sizeof v);
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& s) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  // Two bytes per sample: one second is 44100 samples, or 88200 bytes.
  const uint32_t bytes = uint32_t(s.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes; the other 36 header bytes are WAVE (4), the format
  // chunk (24) and the data chunk's header (8).
  put<uint32_t>(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put<uint32_t>(f, 16);
  put<uint16_t>(f, 1);  // PCM
  put<uint16_t>(f, 1);  // mono
  put<uint32_t>(f, kRate);
  put<uint32_t>(f, kRate * 2);
  put<uint16_t>(f, 2);
  put<uint16_t>(f, 16);
  f.write("data", 4);
  put<uint32_t>(f, bytes);
  // Clamped before the conversion, because a float outside the range of int16_t would be undefined
  // there. 1.5 becomes 32767 and -1 becomes -32767.
  for (float x : s) put<int16_t>(f, int16_t(std::max(-1.f, std::min(1.f, x)) * 32767.f));
  return bool(f);
}
}  // namespace

int runSounds(int argc, char** argv) {
  if (argc != 1 || std::string(argv[0]) == "--help") {
    std::fputs("usage: rooftop sounds DIR   writes every game sound and music loop as DIR/NAME.wav\n", argc == 1 ? stdout : stderr);
    return argc == 1 ? 0 : 2;
  }
  const std::filesystem::path dir = argv[0];
  std::error_code ec;
  // If the directory can't be made, writeWav fails to open its files and the exit status is 1.
  std::filesystem::create_directories(dir, ec);
  int written = 0;
  auto save = [&](const std::string& name, const std::vector<float>& s) {
    if (writeWav(dir / (name + ".wav"), s)) ++written;
    else std::fprintf(stderr, "rooftop: could not write %s\n", (dir / (name + ".wav")).c_str());
  };
  for (const auto& [name, recipe] : sounds::clipRecipes()) save(name, engine::audio::synthesize(recipe, kRate));
  for (const auto& [name, recipe] : sounds::musicRecipes()) save(name, engine::audio::synthesizeLoop(recipe, kRate));
  std::printf("rooftop: %d sounds in %s\n", written, dir.c_str());
  return written == int(sounds::clipRecipes().size() + sounds::musicRecipes().size()) ? 0 : 1;
}
}  // namespace game
