/*
 * prepare turns the taps of both axes into two meshes and a target texture, and draw runs them:
 * the page down into the target, then the target across into whatever was being drawn to. The
 * meshes and the target are kept between calls and rebuilt when the area or the filter changes.
 * target_ doubles as the sign that they are ready, so a failed build has to leave it null.
 */
#include "platform/window/gpu_stretch.h"

#include <new>

#include "platform/host/display.h"
#include "platform/window/scaling.h"

namespace window {
namespace {

using host::kHeight;
using host::kWidth;

// A rectangle of the target (x0, y0)-(x1, y1) textured from (u0, v0)-(u1, v1).
void add_quad(std::vector<SDL_Vertex> *v, std::vector<int> *indices, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1) {
  // Indices count from the vertices already there: the second quad gets 4, 5, 6 and 4, 6, 7.
  const int base = static_cast<int>(v->size());
  const SDL_Color white{255, 255, 255, 255};
  v->push_back({{x0, y0}, white, {u0, v0}});
  v->push_back({{x1, y0}, white, {u1, v0}});
  v->push_back({{x1, y1}, white, {u1, v1}});
  v->push_back({{x0, y1}, white, {u0, v1}});
  for (int k : {0, 1, 2, 0, 2, 3}) indices->push_back(base + k);
}

// Where a window pixel samples the page along one axis of `sources` texels,
// as a texture coordinate: a texel's centre, or past it by the weight of the
// next texel.
float sample_at(int source, int weight, int sources) {
  // Weights count in 256ths: source 3 with weight 64, of 200 texels, gives 3.75 / 200 = 0.01875,
  // where linear filtering mixes a quarter of texel 4 into texel 3.
  return (static_cast<float>(source) + 0.5f + static_cast<float>(weight) / 256.0f) / static_cast<float>(sources);
}

// Strips along one axis: calls quad(from, to, t) for each run of window
// pixels that sample the same place t.
template <class Quad>
void strips(int sources, int outputs, Filter filter, Quad quad) {
  std::vector<Tap> taps(static_cast<std::size_t>(outputs));
  std::vector<Span> spans(static_cast<std::size_t>(sources));
  plan_axis(sources, outputs, filter, taps.data());
  spans_of(taps.data(), outputs, sources, spans.data());
  for (int s = 0; s < sources; s++) {
    const Span &p = spans[s];
    // A blended pixel mixes this source with the one before, so it samples from s - 1 towards s.
    if (p.blend >= 0) quad(p.blend, p.blend + 1, sample_at(s - 1, p.weight, sources));
    if (p.end > p.first) quad(p.first, p.end, sample_at(s, 0, sources));
  }
}

}  // namespace

void GpuStretch::reset() {
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
  area_ = Rect{0, 0, 0, 0};
}

bool GpuStretch::prepare(SDL_Renderer *renderer, Rect area, Filter filter) {
  if (target_ && area == area_ && filter == filter_) return true;
  reset();
  if (area.w <= 0 || area.h <= 0 || !SDL_RenderTargetSupported(renderer)) return false;
  target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, area.h);
  if (!target_) return false;
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
  // The second pass then replaces what it draws over instead of blending with it by alpha.
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  try {
    down_.clear();
    down_indices_.clear();
    across_.clear();
    across_indices_.clear();
    const float right = kWidth, bottom = static_cast<float>(area.h);
    // u runs from 0 to 1 over kWidth target pixels, one per texel, so this pass mixes rows and
    // leaves columns alone.
    strips(kHeight, area.h, filter, [&](int from, int to, float v) {
      add_quad(&down_, &down_indices_, 0, static_cast<float>(from), right, static_cast<float>(to), 0, v, 1, v);
    });
    const float x = static_cast<float>(area.x), y = static_cast<float>(area.y);
    strips(kWidth, area.w, filter, [&](int from, int to, float u) {
      add_quad(&across_, &across_indices_, x + static_cast<float>(from), y, x + static_cast<float>(to), y + bottom, u,
               0, u, 1);
    });
  } catch (const std::bad_alloc &) {
    reset();
    return false;
  }
  area_ = area;
  filter_ = filter;
  return true;
}

bool GpuStretch::draw(SDL_Renderer *renderer, SDL_Texture *page, Rect area, Filter filter) {
  if (!prepare(renderer, area, filter)) return false;
  SDL_Texture *window_target = SDL_GetRenderTarget(renderer);
  if (SDL_SetRenderTarget(renderer, target_) != 0) return false;
  bool ok = SDL_RenderGeometry(renderer, page, down_.data(), static_cast<int>(down_.size()), down_indices_.data(),
                               static_cast<int>(down_indices_.size())) == 0;
  // Put back before the second pass, which reads target_ and so cannot draw into it, and put back
  // after a failed first pass too.
  SDL_SetRenderTarget(renderer, window_target);
  return ok && SDL_RenderGeometry(renderer, target_, across_.data(), static_cast<int>(across_.size()),
                                  across_indices_.data(), static_cast<int>(across_indices_.size())) == 0;
}

}  // namespace window
