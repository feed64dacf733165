#pragma once
// The sound card: SDL's audio output pulling stereo frames from a Mixer on SDL's audio thread.
// Without a sound card the game runs silent (one log line); every call is then a no-op.
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace engine::audio {

class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Opens the default output. False (with a log line) when there is none.
  bool open();
  bool isOpen() const { return device_ != 0; }
  /// The mixer behind the device. Change it only inside `locked` once the device is open.
  Mixer& mixer() { return mixer_; }
  /// Runs `f` with the audio thread held off the mixer.
  template <class F>
  void locked(F&& f) {
    hold();
    f(mixer_);
    release();
  }

 private:
  static void callback(void* self, unsigned char* stream, int len);
  void hold();
  void release();

  Mixer mixer_;
  unsigned device_ = 0;
  std::unique_ptr<float[]> scratch_;
  size_t scratchFrames_ = 0;
};
}  // namespace engine::audio
