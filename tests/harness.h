// Test support: resetting the world state, running the program's own start-up
// and frame loop for a number of frames on the headless back-end, and running
// the built program as a separate process. A test program with this in it
// runs the program's main inside it: it is made with egascene_program_tests
// (tests/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "tests/exec_with_env.h"
#include "world/world.h"

// Defined in a build with the address sanitizer, which cannot run under an
// address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define EGASCENE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EGASCENE_UNDER_ASAN 1
#endif
#endif

namespace harness {

// Every world variable, for comparing whole states.
struct WorldState {
#define WORLD_FIELD(type, name, dimensions, trace) type name dimensions;
  WORLD_VARIABLES(WORLD_FIELD)
#undef WORLD_FIELD
  bool operator==(const WorldState &) const = default;
};

WorldState capture_world();
void restore_world(const WorldState &state);
// The world as the program starts with it.
const WorldState &initial_world();
void reset_world();

struct Fill {
  std::vector<int16_t> pts;
  int fill, outline;
};

struct Frame {
  int visible_while_drawn = -1;  // the page shown during the frame
  int drawn_on = -1;             // the active page of its fills
  std::vector<Fill> fills;
};

// Runs the program from a fresh world through `frames` frames (0: set-up only)
// and stops it at the next flip. `at_frame_start(k)` runs at the flip that
// begins frame k, before its key step: the place to type that frame's keys or
// to set up the world. frames[0] holds what happened before frame 1.
std::vector<Frame> run_frames(int frames, const std::function<void(int)> &at_frame_start = {});

// Thrown by a hook to end a run of run_watched.
struct StopRun {};

// Runs the program from a fresh world and an empty key buffer with `hooks`
// watching, on `display`, until a hook throws StopRun; then the live keys
// are let in again and graphics given back (the hooks hear on_close).
void run_watched(graph::Hooks *hooks, std::unique_ptr<host::Display> display);

// Graphics started on the headless back-end for direct calls, recording
// every fill; given back at destruction.
class GraphicsSession : public graph::Hooks {
 public:
  GraphicsSession();
  ~GraphicsSession();
  void on_fill(const int16_t *pts, int n, int fill, int outline) override;
  std::vector<Fill> fills;
};

// Types a key word and lets the program handle one key, as in one frame.
void press(uint16_t word);

struct ProcessResult {
  int status = -1;   // exit status, or 128 + signal
  bool timed_out = false;
  std::string out, err;
};

// Runs `argv` in `cwd` with exactly `env`, stdin from /dev/null.
ProcessResult run_process(const std::vector<std::string> &argv, const std::string &cwd,
                          const std::vector<std::string> &env, double timeout_seconds = 10);

// A fresh temporary directory, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);

}  // namespace harness
