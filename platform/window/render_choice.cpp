/*
 * Picks the way to the screen in two stages: choose_path decides from facts gathered before GL is
 * touched, and renders_on_cpu asks a finished renderer what it really draws with, both without
 * keeping any state.
 */
#include "platform/window/render_choice.h"

#include <sys/resource.h>

#include <cstring>

namespace window {

std::optional<Wanted> wanted_named(const char *name) {
  if (!name) return std::nullopt;
  if (std::strcmp(name, "auto") == 0) return Wanted::automatic;
  if (std::strcmp(name, "gpu") == 0) return Wanted::gpu;
  if (std::strcmp(name, "cpu") == 0) return Wanted::cpu;
  return std::nullopt;
}

Path choose_path(Wanted wanted, Circumstances c) {
  // Without X11 there is no CPU path, so an explicit cpu, or automatic under a memory limit, ends
  // in Path::none.
  const Path cpu = c.x11 ? Path::surface : Path::none;
  switch (wanted) {
    case Wanted::gpu: return c.memory_limited ? Path::none : Path::gpu;
    case Wanted::cpu: return cpu;
    case Wanted::automatic: break;
  }
  if (c.memory_limited) return cpu;
  if (c.x11 && !c.direct_rendering) return Path::surface;
  return Path::gpu;
}

bool memory_limited() {
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    // The soft limit is what the kernel enforces, so the hard one is not looked at.
    rlimit l{};
    if (getrlimit(resource, &l) == 0 && l.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

bool renders_on_cpu(SDL_Renderer *renderer) {
  SDL_RendererInfo info{};
  // A renderer that cannot be described counts as drawing on the CPU; further down, a GL one that
  // gives no name does not.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return true;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char *(*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const char *name = get_string ? reinterpret_cast<const char *>(get_string(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char *soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace window
