// One whole frame of the initial scene beside the floor of any frame: a
// memset of one page; the same frame watched by the replay tool's recorder
// asked for no output, beside the bare frame; and a frame whose key is
// recorded by a live session, beside the same frame with the key unrecorded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "bench/figures.h"
#include "bench/scene.h"
#include "bench/typist.h"
#include "platform/graphics/hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "session/recorder.h"
#include "session/key_log.h"
#include "session/key_session.h"
#include "world/world.h"

namespace {

alignas(64) unsigned char page[host::kPageBytes];

const bool registered = [] {
  figures::add("BM_MemsetPage", {figures::times([] {
                                   benchmark::DoNotOptimize(page);
                                   std::memset(page, 0, sizeof page);
                                   benchmark::ClobberMemory();
                                 }),
                                 sizeof page});  // a byte a pixel
  static float x, z;
  // The scene stood still: the same picture in every frame.
  auto still = []() -> std::string {
    if (world::cursorx != x || world::cursorz != z || !graph::running()) return "the scene moved or graphics stopped";
    return "";
  };
  auto start = [](graph::Hooks *hooks) {
    scene::start();
    scene::watch(hooks);
    x = world::cursorx;
    z = world::cursorz;
  };
  figures::add("BM_Frame", {scene::frames, 0, [start] { start(nullptr); }, still});
  static const replay::Options no_outputs;
  static replay::Recorder recorder(no_outputs, "", std::numeric_limits<std::int64_t>::max());
  figures::add("BM_FrameReplayed", {scene::frames, 0, [start] { start(&recorder); }, still});
  static bench::Typist typist, recording_typist;
  static session::KeyLog log;
  recording_typist.record(&log);
  figures::add("BM_FrameKeyed", {scene::frames, 0, [start] { start(&typist); }, still});
  figures::add("BM_FrameRecorded", {scene::frames, 0, [start] { start(&recording_typist); }, still});
  figures::compare("BM_Frame", "BM_MemsetPage", figures::Per::call, 1.1);
  // At least 0.95 times the frames a second of the bare loop.
  figures::compare("BM_FrameReplayed", "BM_Frame", figures::Per::call, 1 / 0.95);
  // Recording adds at most a tenth of a frame.
  figures::compare("BM_FrameRecorded", "BM_FrameKeyed", figures::Per::call, 1.1);
  return true;
}();

}  // namespace
