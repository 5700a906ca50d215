// One whole frame of the initial scene beside the floor of any frame: a
// memset of one page.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/graph_hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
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
  figures::add("BM_Frame", {figures::times(scene::frame), 0,
                            [] {
                              scene::start();
                              x = world::cursorx;
                              z = world::cursorz;
                            },
                            // The scene stood still: the same picture in every frame.
                            []() -> std::string {
                              if (world::cursorx != x || world::cursorz != z || !graph::running())
                                return "the scene moved or graphics stopped";
                              return "";
                            }});
  figures::compare("BM_Frame", "BM_MemsetPage", figures::Per::call, 2.0);
  return true;
}();

}  // namespace
