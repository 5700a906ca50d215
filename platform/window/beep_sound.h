// The full-buffer beep's tone through SDL's audio, where there is a device.
// The device opens at the first beep: a run that loses no key never touches
// the audio.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <vector>

namespace window {

class BeepSound {
 public:
  // Starts one tone; silent where no audio device opens.
  void play();
  void close();

 private:
  bool open();
  bool tried_ = false;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> tone_;
};

}  // namespace window
