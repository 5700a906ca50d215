// FRAMES.COM: the program's own start-up and frame loop on the adapter,
// unpaced, counting the frames drawn in 5 seconds of the BIOS clock: first
// with the scene standing still, then orbiting (F1 typed before every frame,
// a new picture each time). Prints both rates, then ends. For the frame rate
// in the emulator (bench/dos-figures); nothing is written but that line.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/dos/bios.h"
#include "platform/dos/screen.h"
#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/runtime/program_main.h"

namespace {

constexpr uint32_t kTicks = 91;  // 5 s at 18.2 ticks a second
constexpr uint16_t kF1 = 0x3B00;

// The BIOS time of day, in ticks since midnight.
uint32_t ticks() {
  uint16_t ax = 0, cx, dx;
  asm volatile("int $0x1a" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
  return (uint32_t)cx << 16 | dx;
}

struct Counter : graph::Hooks {
  int part = 0;  // 0: waiting for a tick to start on, 1: still, 2: orbiting
  uint32_t start = 0, frames = 0;
  uint32_t rate[2] = {0, 0};  // frames a second, times 10
  bool ending = false;

  void on_fill(const int16_t *, int, int, int) override {}
  void on_show(int, bool flip) override {
    if (!flip) return;
    uint32_t now = ticks();
    if (part == 0) {
      if (start == 0) start = now;
      if (now == start) return;
      part = 1;
      start = now;
      frames = 0;
    } else if (now - start >= kTicks) {
      rate[part - 1] = frames * 182 / (now - start);
      if (part == 2) end();
      part = 2;
      start = now;
      frames = 0;
    } else {
      frames++;
    }
    if (part == 2) dos::bios::type_key(kF1);
  }
  void on_close() override {}

  [[noreturn]] void end() {
    ending = true;
    restorecrtmode();
    printf("frames a second: still %u.%u, orbiting %u.%u\n", (unsigned)(rate[0] / 10), (unsigned)(rate[0] % 10),
           (unsigned)(rate[1] / 10), (unsigned)(rate[1] % 10));
    exit(0);
  }
} counter;

}  // namespace

extern "C" int __wrap_main(void) {
  dos::screen::set_paced(false);
  graph::set_hooks(&counter);
  __real_main();  // never returns: the counter ends the run
  return 1;
}
