#pragma once
// The PC speaker's bell: the BIOS sounds BEL by gating timer 2 at divisor
// 533h (1193182 Hz / 1331, about 896 Hz) to the speaker, a square wave, for
// a short moment. Played through SDL's audio; the device is opened at the
// first bell, and with no audio device the bell is silent, never an error.
#include <SDL_audio.h>

namespace window {

class Speaker {
 public:
  ~Speaker();
  void Beep();

 private:
  bool Open();

  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  int rate_ = 0;
};

}  // namespace window
