// How the window puts its picture on the screen: the GPU stretches it (a GL
// renderer), or the CPU stretches it into the window surface. The choice is
// made before any GL context exists where GL cannot be trusted: under an
// address-space limit the GL library can crash inside context creation
// instead of failing, and without direct rendering it would draw on the CPU
// anyway, at a higher cost than the surface.
#pragma once

#include <SDL2/SDL_render.h>

#include <optional>

#include "platform/window/scaling.h"

namespace window {

// EGASCENE_RENDER's values.
enum class Wanted { automatic, gpu, cpu };
std::optional<Wanted> wanted_named(const char *name);  // "auto", "gpu", "cpu"

enum class Path { gpu, surface, none };

struct Circumstances {
  bool x11;              // the video driver is X11, which has a window surface without GL
  bool memory_limited;   // an address-space or data limit is set
  bool direct_rendering; // the X server offers direct rendering (DRI2 or DRI3)
};

// The path to take before GL is touched; Path::none: this back-end cannot
// show a window safely here (also the GL renderer asked for under a memory
// limit, where making its context may crash the program instead of failing).
// With Path::gpu and Wanted::automatic, a GL renderer that turns out to draw
// on the CPU still gives way to the surface.
Path choose_path(Wanted wanted, Circumstances c);

// Whether RLIMIT_AS or RLIMIT_DATA is finite for this process.
bool memory_limited();

// Whether a GL renderer, once made, rasterises on the CPU (llvmpipe and the like).
bool renders_on_cpu(SDL_Renderer *renderer);

}  // namespace window
