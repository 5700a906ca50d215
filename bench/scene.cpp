// The program runs on a stack of its own and hands control back at a page
// flip once the frames asked for are drawn: a batch of frames is timed
// without the start-up, and what is timed is the program's own loop.
#include "bench/scene.h"

#include <ucontext.h>

#include <cstdlib>
#include <memory>

#include "platform/graphics/hooks.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/runtime/program_main.h"

namespace scene {
namespace {

ucontext_t bench_side, program_side;
alignas(16) char program_stack[1 << 20];
std::int64_t frames_left;

// The flip that starts a frame ends the one before it. What the watcher
// sees is passed on first.
struct Pause : graph::Hooks {
  graph::Hooks *watcher = nullptr;
  void on_fill(const int16_t *pts, int n, int fill, int outline) override {
    if (watcher) watcher->on_fill(pts, n, fill, outline);
  }
  void on_show(int page, bool flip) override {
    if (watcher) watcher->on_show(page, flip);
    if (flip && --frames_left == 0) swapcontext(&program_side, &bench_side);
  }
  void on_key(std::uint16_t word, bool kept, std::int64_t frame) override {
    if (watcher) watcher->on_key(word, kept, frame);
  }
  void on_close() override {
    if (watcher) watcher->on_close();
  }
} pause;

void run_program() {
  __real_main();
  std::abort();  // the frame loop ends only by Esc, and no key is typed
}

}  // namespace

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  graph::set_hooks(&pause);
  getcontext(&program_side);
  program_side.uc_stack.ss_sp = program_stack;
  program_side.uc_stack.ss_size = sizeof program_stack;
  program_side.uc_link = nullptr;
  makecontext(&program_side, run_program, 0);
  frames(1);  // up to the flip that starts the first frame
}

void watch(graph::Hooks *watcher) { pause.watcher = watcher; }

void frames(std::int64_t n) {
  if (n <= 0) return;
  frames_left = n;
  swapcontext(&bench_side, &program_side);
}

}  // namespace scene
