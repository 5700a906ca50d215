// The run's history: a live frame with the history kept beside the same
// frame without it, each typing a key (as a user driving does); and moves
// through a history of 1,000,000 frames, each beside a frame's time at the
// program's pace (1/70 s): to any frame, and one frame back, as a display
// asks them (the run put back at a snapshot and run unseen to the frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "bench/figures.h"
#include "bench/scene.h"
#include "bench/typist.h"
#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"
#include "session/key_session.h"

namespace {

constexpr std::int64_t kHistoryFrames = 1'000'000;

bench::Typist keeping, seeker;
std::int64_t first_frame = 0, last_frame = 0;
std::mt19937 random_frames(7);

// A move made as a display makes it: asked while the page is shown, carried
// out as the program goes on, done when the frame asked for is shown.
void move(host::Move m, std::int64_t frame) {
  host::ask_move(m, frame);
  do scene::frames(1);
  while (host::unseen());
}

// The history of 1,000,000 frames, made once, undrawn (the pages are no part
// of it); each batch of moves starts at its last frame and goes back there.
void start_seeking() {
  scene::start();
  scene::watch(&seeker);
  if (last_frame == 0) {
    seeker.keep_history();
    graph::set_painting(false);
    scene::frames(kHistoryFrames);
    graph::set_painting(true);
    scene::frames(2);
    first_frame = seeker.history()->first_flip() + 2;
    last_frame = graph::flips() - 1;
  }
  host::set_traveller(&seeker);
  move(host::Move::to_last, 0);
}

void stop_seeking() {
  move(host::Move::to_last, 0);
  host::set_traveller(nullptr);
  scene::watch(nullptr);
}

const bool registered = [] {
  figures::add("BM_SeventiethOfASecond", {figures::times([] {
                                            const auto end = std::chrono::steady_clock::now() +
                                                             std::chrono::nanoseconds(1'000'000'000 / 70);
                                            while (std::chrono::steady_clock::now() < end) {
                                            }
                                          })});
  // Kept anew for every batch, from the frame it starts at.
  figures::add("BM_FrameKeyedWithHistory", {scene::frames, 0,
                                            [] {
                                              scene::start();
                                              keeping.keep_history();
                                              scene::watch(&keeping);
                                            },
                                            {}, [] { host::set_traveller(nullptr); }});
  figures::add("BM_SeekAnyFrame", {figures::times([] {
                                     const std::int64_t span = last_frame - first_frame;
                                     move(host::Move::to_frame,
                                          first_frame + static_cast<std::int64_t>(random_frames() % span));
                                   }),
                                   0, start_seeking, {}, stop_seeking});
  figures::add("BM_OneFrameBack", {figures::times([] {
                                     if (host::history_extent().frame <= first_frame + 1) move(host::Move::to_last, 0);
                                     move(host::Move::back_one, 0);
                                   }),
                                   0, start_seeking, {}, stop_seeking});
  // The history costs at most a twentieth of a frame.
  figures::compare("BM_FrameKeyedWithHistory", "BM_FrameKeyed", figures::Per::call, 1.05);
  // Any frame within 50 ms, one frame back within a frame's time.
  figures::compare("BM_SeekAnyFrame", "BM_SeventiethOfASecond", figures::Per::call, 0.050 * 70);
  figures::compare("BM_OneFrameBack", "BM_SeventiethOfASecond", figures::Per::call, 1.0);
  return true;
}();

}  // namespace
