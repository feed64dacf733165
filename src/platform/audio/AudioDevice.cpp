#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace engine::audio {

AudioDevice::AudioDevice() : mixer_(44100) {}

AudioDevice::~AudioDevice() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::open() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::write(std::string("audio: no sound (") + SDL_GetError() + "); the game runs silent");
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = mixer_.sampleRate();
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    Log::write(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  scratchFrames_ = std::max<size_t>(have.samples, 1024);
  scratch_.reset(new float[scratchFrames_ * 2]);
  // In a browser the page's AudioContext starts suspended and is resumed by the first key, click
  // or touch on the page (the web build links SDL's helper for it); until then nothing is heard.
  SDL_PauseAudioDevice(device_, 0);
  Log::write(std::string("audio: ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " at " +
             std::to_string(have.freq) + " Hz");
  return true;
}

void AudioDevice::hold() {
  if (device_) SDL_LockAudioDevice(device_);
}
void AudioDevice::release() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioDevice::callback(void* self, unsigned char* stream, int len) {
  auto& d = *static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t frames = size_t(len) / (2 * sizeof(int16_t));
  while (frames > 0) {
    const size_t n = std::min(frames, d.scratchFrames_);
    d.mixer_.mix(d.scratch_.get(), n);
    for (size_t i = 0; i < 2 * n; ++i) out[i] = int16_t(std::clamp(d.scratch_[i], -1.f, 1.f) * 32767.f);
    out += 2 * n;
    frames -= n;
  }
}
}  // namespace engine::audio
