// The stretch on the GPU: the page texture is drawn down into a target
// as wide as the page and as tall as the picture, then across into the
// window. Each pass is one mesh of strips with linear filtering: a window
// pixel in a page pixel's own colour samples that texel's centre, a blended
// one the point between two texels that gives its weight. The same taps as
// the surface path, so both show the same picture, evenly or by nearest
// neighbour.
#pragma once

#include <SDL2/SDL_render.h>

#include <vector>

#include "platform/window/layout.h"
#include "platform/window/scaling.h"

namespace window {

class GpuStretch {
 public:
  GpuStretch() = default;
  GpuStretch(const GpuStretch &) = delete;
  GpuStretch &operator=(const GpuStretch &) = delete;
  ~GpuStretch() { reset(); }

  // Draws `page` (the page's size, filtered linearly) over `area` of the
  // current target; false when the renderer cannot, and nothing is drawn.
  bool draw(SDL_Renderer *renderer, SDL_Texture *page, Rect area, Filter filter);
  // Lets go of the target texture (before its renderer is destroyed).
  void reset();

 private:
  bool prepare(SDL_Renderer *renderer, Rect area, Filter filter);

  SDL_Texture *target_ = nullptr;
  Rect area_{0, 0, 0, 0};
  Filter filter_ = Filter::even;
  std::vector<SDL_Vertex> down_, across_;
  std::vector<int> down_indices_, across_indices_;
};

}  // namespace window
