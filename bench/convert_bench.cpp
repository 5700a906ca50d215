// The visible page as the window's 32-bit pixels at the default 4:3 sizes
// (640 x 480 steps: one step on a small desktop, two on a 1920 x 1080 one or
// on the 1280 x 1024 virtual screen of the process figures), and 1:1 for a
// texture, each beside a plain copy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/graph_hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/window/page_pixels.h"

namespace {

// The initial scene's picture: what the window converts.
const std::uint8_t *scene_page() {
  scene::start();
  scene::frames(1);  // drawn, and on the screen
  return host::page_pixels(graph::visual_page());
}

void BM_ScaledToArgb(benchmark::State &state) {
  const std::uint8_t *page = scene_page();
  const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  for (auto _ : state) {
    window::page_to_scaled_argb(page, window::RowSpan{0, host::kHeight}, w, h, out.data(), w);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size() * 4));
}
BENCHMARK(BM_ScaledToArgb)->Arg(640)->Arg(1280);

void BM_PageToArgb(benchmark::State &state) {
  const std::uint8_t *page = scene_page();
  std::vector<std::uint32_t> out(host::kPageBytes);
  for (auto _ : state) {
    window::page_to_argb(page, window::RowSpan{0, host::kHeight}, out.data(), host::kWidth);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size() * 4));
}
BENCHMARK(BM_PageToArgb);

// A plain copy of `bytes` bytes between two buffers.
void BM_Copy(benchmark::State &state) {
  std::size_t bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Copy)->Arg(640 * 480 * 4)->Arg(1280 * 960 * 4)->Arg(host::kPageBytes * 4);

const bool compared =
    (figures::compare("BM_ScaledToArgb/640", "BM_Copy/1228800", figures::Per::call, 0),
     figures::compare("BM_ScaledToArgb/1280", "BM_Copy/4915200", figures::Per::call, 0),
     figures::compare("BM_PageToArgb", "BM_Copy/896000", figures::Per::call, 0), true);

}  // namespace
