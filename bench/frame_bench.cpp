// One whole frame of the initial scene beside the floor of any frame: a
// memset of one page.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "world/world.h"

namespace {

alignas(64) unsigned char page[host::kPageBytes];

void BM_MemsetPage(benchmark::State &state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(page);
    std::memset(page, 0, sizeof page);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sizeof page));  // pixels
}
BENCHMARK(BM_MemsetPage);

void BM_Frame(benchmark::State &state) {
  scene::start();
  float x = world::cursorx, z = world::cursorz;
  for (auto _ : state) scene::frame();
  // The scene stood still: the same picture in every frame.
  if (world::cursorx != x || world::cursorz != z || !host::graphics_running())
    state.SkipWithError("the scene moved or graphics stopped");
}
BENCHMARK(BM_Frame);

const bool compared = (figures::compare("BM_Frame", "BM_MemsetPage", figures::Per::call, 2.0), true);

}  // namespace
