// The program itself, started on the headless back-end (unpaced) and run a
// batch of frames at a time, for benchmarks of whole frames and of the
// graphics calls.
#pragma once

#include <cstdint>

#include "platform/graphics/hooks.h"

namespace scene {

// The program's own start-up, up to the first frame of its loop; once per
// process. Graphics then run, and the world is at its initial values.
void start();

// n more passes of the program's own frame loop.
void frames(std::int64_t n);

// `watcher` (or nobody, nullptr) sees the program's graphics events from now
// on, as it would as the graphics services' hooks.
void watch(graph::Hooks *watcher);

}  // namespace scene
