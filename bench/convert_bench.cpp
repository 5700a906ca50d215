// The visible page as the window's 32-bit pixels at the default 4:3 sizes
// (640 x 480 steps: one step on a small desktop, two on a 1920 x 1080 one or
// on the 1280 x 1024 virtual screen of the process figures), full screen on
// a 1920 x 1080 desktop (1440 x 1080), sizes no whole step serves (905 x 679
// beside the overlay, 1024 x 768, 1366 x 768, 1920 x 1080), and 1:1 for a
// texture, each beside a plain copy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/graphics/hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/window/page_pixels.h"

namespace {

// The initial scene's picture: what the window converts.
const std::uint8_t *scene_page() {
  static std::vector<std::uint8_t> page = [] {
    scene::start();
    scene::frames(1);  // drawn, and on the screen
    const std::uint8_t *p = host::page_pixels(graph::visual_page());
    return std::vector<std::uint8_t>(p, p + host::kPageBytes);
  }();
  return page.data();
}

// A plain copy of `bytes` bytes between two buffers, registered once a size.
std::string copy_case(std::size_t bytes) {
  std::string name = "BM_Copy/" + std::to_string(bytes);
  static std::set<std::size_t> registered;
  if (!registered.insert(bytes).second) return name;
  auto from = std::make_shared<std::vector<std::uint8_t>>(bytes, 1);
  auto to = std::make_shared<std::vector<std::uint8_t>>(bytes);
  figures::add(name, {figures::times([from, to, bytes] {
                        std::memcpy(to->data(), from->data(), bytes);
                        benchmark::ClobberMemory();
                      }),
                      static_cast<std::int64_t>(bytes)});
  return name;
}

// The whole page converted to a `w` x `h` window area, beside a copy of the
// bytes it writes.
void scaled_case(const char *label, int w, int h, window::Filter filter, window::Isa isa, double goal) {
  if (!window::isa_available(isa)) return;
  auto scaler = std::make_shared<window::Scaler>();
  scaler->resize(w, h, filter);
  auto out = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(w) * h);
  std::string name = std::string("BM_Scaled/") + label;
  figures::add(name, {figures::times([scaler, out, w, isa] {
                        scaler->convert(scene_page(), window::RowSpan{0, host::kHeight}, out->data(), w, isa);
                        benchmark::ClobberMemory();
                      }),
                      static_cast<std::int64_t>(out->size() * 4)});
  figures::compare(name, copy_case(out->size() * 4), figures::Per::call, goal);
}

const bool registered = [] {
  using window::Filter;
  using window::Isa;
  scaled_case("1280x960_even", 1280, 960, Filter::even, Isa::best, 1.0);
  scaled_case("1280x960_nearest", 1280, 960, Filter::nearest, Isa::best, 1.0);
  scaled_case("1280x960_even_sse2", 1280, 960, Filter::even, Isa::sse2, 0);
  scaled_case("1280x960_even_portable", 1280, 960, Filter::even, Isa::portable, 0);
  scaled_case("640x480_even", 640, 480, Filter::even, Isa::best, 0);
  scaled_case("1440x1080_even", 1440, 1080, Filter::even, Isa::best, 0);
  // Widths no whole step serves: beside the overlay, the common screens.
  scaled_case("905x679_even", 905, 679, Filter::even, Isa::best, 1.0);
  scaled_case("1024x768_even", 1024, 768, Filter::even, Isa::best, 1.0);
  scaled_case("1366x768_even", 1366, 768, Filter::even, Isa::best, 1.0);
  scaled_case("1920x1080_even", 1920, 1080, Filter::even, Isa::best, 1.0);
  scaled_case("905x679_nearest", 905, 679, Filter::nearest, Isa::best, 1.0);
  auto texture = std::make_shared<std::vector<std::uint32_t>>(host::kPageBytes);
  figures::add("BM_PageToArgb", {figures::times([texture] {
                                   window::page_to_argb(scene_page(), window::RowSpan{0, host::kHeight},
                                                        texture->data(), host::kWidth);
                                   benchmark::ClobberMemory();
                                 }),
                                 static_cast<std::int64_t>(texture->size() * 4)});
  figures::compare("BM_PageToArgb", copy_case(texture->size() * 4), figures::Per::call, 0);
  return true;
}();

}  // namespace
