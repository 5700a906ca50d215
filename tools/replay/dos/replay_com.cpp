// REPLAY.COM: the program's own start-up and frame loop on the adapter,
// driven by the keys of KEYS.BIN, writing the world state and fills of every
// frame to TRACE.BIN and every picture shown to FRAMES.BIN. The host turns
// these into the replay tool's trace and pictures (egascene-dos-replay).
// Like the host's replay: at the flip that starts frame k the record of frame
// k - 1 is written, its picture taken, and frame k's keys typed.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/dos/bios.h"
#include "platform/dos/screen.h"
#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/runtime/program_main.h"
#include "tools/replay/dos/replay_format.h"


namespace {

struct Fill {
  int16_t pts[2 * replay_format::kMaxFillPoints];
  uint8_t points, fill, outline;
};

// A file written through a buffer.
struct Output {
  int handle;
  uint16_t n;
  uint8_t buffer[1024];

  bool flush() {
    if (n && dos::bios::dos_write((uint16_t)handle, buffer, n) != n) return false;
    n = 0;
    return true;
  }
  bool bytes(const void *data, uint16_t count) {
    const uint8_t *b = (const uint8_t *)data;
    for (uint16_t i = 0; i < count; i++) {
      if (n == sizeof buffer && !flush()) return false;
      buffer[n++] = b[i];
    }
    return true;
  }
  template <class T>
  bool value(T v) { return bytes(&v, sizeof v); }
};

// The keys file, read as it is needed.
struct Input {
  int handle;
  template <class T>
  bool value(T *v) { return dos::bios::dos_read((uint16_t)handle, v, sizeof *v) == (int)sizeof *v; }
};

Output trace, frames_out;
Input keys_in;
uint32_t frames;          // the run ends at the flip that would start frame frames + 1
uint32_t steps_left;      // in the keys file
uint32_t step_frames;     // frames of the current step not yet given
uint16_t step_keys[replay_format::kMaxStepKeys];
uint16_t step_key_count;
uint32_t flips;           // the frame now being drawn
Fill fills[replay_format::kMaxFills];
uint16_t fill_count;
bool too_many_fills;
uint8_t plane[replay_format::kPlaneBytes / 2];

bool ending;  // the text mode coming back is then not an Esc

[[noreturn]] void fail(const char *what) {
  ending = true;
  restorecrtmode();
  printf("REPLAY: %s\n", what);
  exit(1);
}

void write_record(uint32_t frame, bool quit) {
  if (too_many_fills) fail("more fills in one frame than a record holds");
  bool ok = trace.bytes(replay_format::kFrameMagic, 4) && trace.value(frame) &&
            trace.value((uint8_t)quit);
  for (const world::Variable &v : world::kVariables) ok = ok && trace.bytes(v.address, v.bytes);
  ok = ok && trace.value((uint8_t)fill_count);
  for (uint16_t i = 0; ok && i < fill_count; i++) {
    const Fill &f = fills[i];
    ok = trace.value(f.points) && trace.value(f.fill) && trace.value(f.outline) &&
         trace.bytes(f.pts, sizeof f.pts);
  }
  if (!ok) fail("cannot write TRACE.BIN");
  fill_count = 0;
}

void write_picture(int16_t page, uint32_t frame) {
  bool ok = frames_out.bytes(replay_format::kPictureMagic, 4) && frames_out.value(frame) &&
            frames_out.flush();
  for (uint8_t p = 0; ok && p < 4; p++) {
    for (uint16_t half = 0; ok && half < 2; half++) {
      dos::screen::read_plane(page, p, (uint16_t)(half * sizeof plane), plane, sizeof plane);
      ok = dos::bios::dos_write((uint16_t)frames_out.handle, plane, sizeof plane) == (int)sizeof plane;
    }
  }
  if (!ok) fail("cannot write FRAMES.BIN");
}

// The keys typed before the next frame; none past the last step.
void type_next_keys() {
  while (step_frames == 0) {
    if (steps_left == 0) return;
    steps_left--;
    if (!keys_in.value(&step_frames) || !keys_in.value(&step_key_count) ||
        step_key_count > sizeof step_keys / sizeof step_keys[0])
      fail("KEYS.BIN is damaged");
    for (uint16_t i = 0; i < step_key_count; i++)
      if (!keys_in.value(&step_keys[i])) fail("KEYS.BIN is damaged");
  }
  step_frames--;
  for (uint16_t i = 0; i < step_key_count; i++) dos::bios::type_key(step_keys[i]);  // a full buffer drops it
}

[[noreturn]] void finish() {
  ending = true;
  restorecrtmode();
  if (!trace.flush() || !frames_out.flush()) {
    printf("REPLAY: cannot write the output files\n");
    exit(1);
  }
  dos::bios::dos_close((uint16_t)trace.handle);
  dos::bios::dos_close((uint16_t)frames_out.handle);
  exit(0);
}

struct Recorder : graph::Hooks {
  void on_fill(const int16_t *pts, int n, int fill, int outline) override {
    if (fill_count == replay_format::kMaxFills) {
      too_many_fills = true;
      return;
    }
    Fill &f = fills[fill_count++];
    f.points = (uint8_t)(n < replay_format::kMaxFillPoints ? n : replay_format::kMaxFillPoints);
    for (int i = 0; i < 2 * replay_format::kMaxFillPoints; i++) f.pts[i] = i < 2 * f.points ? pts[i] : 0;
    f.fill = (uint8_t)fill;
    f.outline = (uint8_t)outline;
  }

  void on_show(int page, bool flip) override {
    if (!flip) return;
    uint32_t done = flips++;
    write_record(done, false);
    if (done > 0) write_picture((int16_t)page, done);
    if (done == frames) finish();
    type_next_keys();
  }

  // Esc: the frame that read it drew nothing and adds no picture.
  void on_close() override {
    if (ending) return;
    write_record(flips, true);
    finish();
  }
} recorder;

}  // namespace

extern "C" int __wrap_main(void) {
  keys_in.handle = dos::bios::dos_open_read("KEYS.BIN");
  char magic[4];
  if (keys_in.handle < 0 || !keys_in.value(&magic) || !keys_in.value(&frames) ||
      !keys_in.value(&steps_left) || magic[0] != 'E' || magic[1] != 'G' || magic[2] != 'A' ||
      magic[3] != 'K') {
    printf("REPLAY: cannot read KEYS.BIN\n");
    return 1;
  }
  trace.handle = dos::bios::dos_create("TRACE.BIN");
  frames_out.handle = dos::bios::dos_create("FRAMES.BIN");
  if (trace.handle < 0 || frames_out.handle < 0) {
    printf("REPLAY: cannot create the output files\n");
    return 1;
  }
  // Keys typed before the run are not the script's.
  uint16_t word;
  while (dos::bios::key_waiting(&word)) dos::bios::take_key();
  dos::screen::set_paced(false);
  graph::set_hooks(&recorder);
  __real_main();  // never returns: ends through Esc or at the last frame
  return 1;
}
