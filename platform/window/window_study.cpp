/*
 * Holds the overlay panel's content, glyphs and pixels between frames and draws them by one of two
 * routes: onto the window surface, or through a streaming texture when there is a renderer. open()
 * must come first, since it makes the content the rest works on. refresh() sets fresh_ from the
 * build's result, and a paint method clears it when it paints. The painter repaints what changed
 * since its last painting, so it has to forget that whenever the pixels it painted into are
 * replaced or overdrawn.
 */
#include "platform/window/window_study.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/window/overlay_font.h"

namespace window {

void WindowStudy::open(SDL_Window *window, SDL_Renderer *renderer) {
  window_ = window;
  renderer_ = renderer;
  if (!content_) content_ = std::make_unique<host::overlay::Content>();
  fresh_ = false;
  painter_.forget();
}

void WindowStudy::close() {
  // SDL frees a renderer's textures along with it, so the texture must go before the caller
  // destroys the renderer.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_w_ = texture_h_ = 0;
  texels_ = {};
  painter_.forget();
  beep_.close();
  glyphs_ = Glyphs{};
  // Lets the next glyphs_for() load again. font_failed_ is kept, so a font that failed is not
  // tried again after reopening.
  glyphs_advance_ = 0;
  release_fonts();
  window_ = nullptr;
  renderer_ = nullptr;
}

bool WindowStudy::act(host::StudyAction action) {
  // Read before the action, which may change it: going from 70 to 0 turns vsync off below, while
  // 70 to 35 stays paced and leaves it alone.
  const int fps = study_.fps();
  switch (study_.act(action)) {
    case host::StudyAction::overlay: {
      // Hiding always works; showing needs a builder, and without one the overlay stays off though
      // true is still returned.
      overlay_ = !overlay_ && host::overlay::has_builder();
      fresh_ = false;
      return true;
    }
    default: break;
  }
  // Vsync would hold an unpaced run to the display's rate.
  if (renderer_ && (study_.fps() > 0) != (fps > 0)) SDL_RenderSetVSync(renderer_, study_.fps() > 0 ? 1 : 0);
  return false;
}

void WindowStudy::type(const Typed &typed) {
  if (study_.type(typed.words, typed.count)) beep_.play();
}

bool WindowStudy::refresh(bool paced) {
  if (!overlay_ || !content_) return true;
  const auto now = host::Study::Clock::now();
  if (paced && now < refresh_due()) return false;
  refreshed_ = now;
  fresh_ = host::overlay::build(study_.status(), content_.get());
  return true;
}

// A held run gets the earliest possible time, so it is due at once; a running one waits 1000 / 20
// = 50 ms after the last build.
host::Study::Clock::time_point WindowStudy::refresh_due() const {
  if (study_.gate().mode() != host::FrameGate::Mode::running) return host::Study::Clock::time_point::min();
  return refreshed_ + std::chrono::milliseconds(1000) / kRefreshesPerSecond;
}

const Glyphs &WindowStudy::glyphs_for(const Rect &panel) {
  const int advance = text_advance(panel);
  if (advance == glyphs_advance_ || font_failed_) return glyphs_;
  // Noted before loading, and a failure is latched, so a font that will not load costs one attempt
  // and one message, not one per paint.
  glyphs_advance_ = advance;
  std::string why;
  if (!load_glyphs(advance, &glyphs_, &why)) {
    font_failed_ = true;
    glyphs_ = Glyphs{};
    std::fprintf(stderr, "egascene: the overlay shows its map alone: %s\n", why.c_str());
  }
  return glyphs_;
}

Rect WindowStudy::paint_on_surface(SDL_Surface *surface, const Split &layout, bool all) {
  const Rect &panel = layout.panel;
  const bool over = layout.placement == Placement::over;
  if (layout.placement != placement_) painter_.forget();
  placement_ = layout.placement;
  // Beside the picture, `all` means the panel's pixels on the surface cannot be counted on. Over
  // it, texels_ still holds the panel, so only the blending has to be repeated.
  if (all && !over) painter_.forget();
  if (!overlay_ || panel.w <= 0 || !content_ || (!fresh_ && !all)) return Rect{panel.x, panel.y, panel.w, 0};
  fresh_ = false;
  auto *pixels = static_cast<std::uint32_t *>(surface->pixels);
  // SDL gives the pitch in bytes; the painter counts 32-bit pixels.
  const int pitch = surface->pitch / 4;
  if (!over) return painter_.paint(*content_, glyphs_for(panel), panel, pixels, pitch);
  // Painted opaque beside, then laid over the picture.
  if (texels_.size() != static_cast<std::size_t>(panel.w) * panel.h) {
    texels_.assign(static_cast<std::size_t>(panel.w) * panel.h, 0);
    painter_.forget();
  }
  painter_.paint(*content_, glyphs_for(panel), Rect{0, 0, panel.w, panel.h}, texels_.data(), panel.w);
  lay_over(texels_.data(), panel.w, panel.h, pixels + static_cast<std::ptrdiff_t>(panel.y) * pitch + panel.x, pitch,
           kOverAlpha);
  return panel;
}

void WindowStudy::paint_with_renderer(const Split &layout) {
  const Rect &panel = layout.panel;
  if (!overlay_ || panel.w <= 0 || !content_ || !renderer_) return;
  bool repaint = fresh_;
  if (layout.placement != placement_) {
    painter_.forget();
    repaint = true;
  }
  placement_ = layout.placement;
  if (!texture_ || texture_w_ != panel.w || texture_h_ != panel.h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, panel.w, panel.h);
    texture_w_ = panel.w;
    texture_h_ = panel.h;
    texels_.assign(static_cast<std::size_t>(panel.w) * panel.h, 0);
    painter_.forget();
    repaint = true;
    // texture_ is null here, so the next call tries to create it again.
    if (!texture_) return;
  }
  if (repaint) {
    const Rect painted =
        painter_.paint(*content_, glyphs_for(panel), Rect{0, 0, panel.w, panel.h}, texels_.data(), panel.w);
    const SDL_Rect rows{0, painted.y, panel.w, painted.h};
    const std::uint32_t *from = texels_.data() + static_cast<std::size_t>(painted.y) * panel.w;
    // Only the painted rows are uploaded, and none count as success. After a failed upload the
    // texture lags behind texels_, so the painter forgets and its next painting starts afresh.
    if (painted.h == 0 || SDL_UpdateTexture(texture_, &rows, from, panel.w * 4) == 0) {
      fresh_ = false;
    } else {
      painter_.forget();
    }
  }
  SDL_Rect dst{panel.x, panel.y, panel.w, panel.h};
  const bool over = layout.placement == Placement::over;
  SDL_SetTextureBlendMode(texture_, over ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(texture_, over ? kOverAlpha : 255);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

}  // namespace window
