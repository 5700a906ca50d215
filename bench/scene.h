// The program's start-up on the headless back-end, unpaced, for benchmarks
// that call the frame's steps or the graphics calls directly.
#pragma once

namespace scene {

// Initialize and the set-up that main does before its loop, once per
// process; the world stays at its initial values.
void start();

// One pass of the program's frame loop, the same calls in the same order.
void frame();

}  // namespace scene
