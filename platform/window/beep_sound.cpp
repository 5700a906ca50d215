#include "platform/window/beep_sound.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/host/beep.h"

namespace window {

namespace {

// The sound libraries under SDL complain on standard error where a machine has
// no sound card. The beep is an extra: while a device is looked for, what
// they say goes nowhere.
class QuietErrors {
 public:
  QuietErrors() : saved_(dup(2)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietErrors() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    ::close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

bool BeepSound::open() {
  tried_ = true;
  QuietErrors quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  tone_.resize(static_cast<std::size_t>(host::tone_sample_count(have.freq)));
  host::tone_samples(tone_.data(), static_cast<int>(tone_.size()), have.freq);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void BeepSound::play() {
  if (!tried_) open();
  if (device_ == 0) return;
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof tone_[0]));
}

void BeepSound::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  subsystem_ = false;
  tried_ = false;
}

}  // namespace window
