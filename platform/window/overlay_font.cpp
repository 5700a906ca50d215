/*
 * Turns a TrueType font into the overlay's glyph coverage with SDL_ttf. load_glyphs opens the font
 * at a guessed size, measures 'M' and comes down in size until that advance fits; render then
 * fills one cell per code point. The font renderer stays started between calls until
 * release_fonts. With EGASCENE_NO_TTF defined, loading fails with a reason and releasing does
 * nothing.
 */
#include "platform/window/overlay_font.h"

#ifdef EGASCENE_NO_TTF

namespace window {

bool load_glyphs(int, Glyphs *glyphs, std::string *why) {
  *glyphs = Glyphs{};
  *why = "this build has no SDL_ttf";
  return false;
}

void release_fonts() {}

}  // namespace window

#else

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "catalogue/catalogue.h"

namespace window {
namespace {

const char *font_path() { return catalogue::read(catalogue::setting("EGASCENE_FONT")).text; }

int advance_of(TTF_Font *font) {
  int minx, maxx, miny, maxy, advance = 0;
  if (TTF_GlyphMetrics32(font, 'M', &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
  return advance;
}

// Each glyph drawn on its own in a cell of the font's advance and line skip,
// its coverage taken from the alpha of the blended rendering.
bool render(TTF_Font *font, Glyphs *glyphs) {
  glyphs->advance = advance_of(font);
  glyphs->line_height = TTF_FontLineSkip(font);
  // Returning before code_points is filled leaves the glyphs empty(), which the panel's painting
  // takes as no text to draw.
  if (glyphs->advance <= 0 || glyphs->line_height <= 0) return false;
  glyphs->code_points = overlay_code_points();
  const int cell = glyphs->advance * glyphs->line_height;
  // Zero is no coverage, so a glyph skipped below stays a blank cell and the later ones keep their
  // places.
  glyphs->coverage.assign(glyphs->code_points.size() * static_cast<std::size_t>(cell), 0);
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < glyphs->code_points.size(); i++) {
    SDL_Surface *s = TTF_RenderGlyph32_Blended(font, glyphs->code_points[i], white);
    if (!s) continue;  // a space, or a glyph the font lacks
    SDL_Surface *argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) continue;
    std::uint8_t *out = glyphs->coverage.data() + i * cell;
    // Cut at the cell's edges: a larger drawing would run into the next row or the next glyph's
    // cell.
    for (int y = 0; y < argb->h && y < glyphs->line_height; y++) {
      const auto *row = reinterpret_cast<const std::uint32_t *>(static_cast<const std::uint8_t *>(argb->pixels) +
                                                                y * argb->pitch);
      for (int x = 0; x < argb->w && x < glyphs->advance; x++) out[y * glyphs->advance + x] = row[x] >> 24;
    }
    SDL_FreeSurface(argb);
  }
  return true;
}

}  // namespace

bool load_glyphs(int advance, Glyphs *glyphs, std::string *why) {
  *glyphs = Glyphs{};
  if (!TTF_WasInit() && TTF_Init() != 0) {
    *why = std::string("no font renderer: ") + TTF_GetError();
    return false;
  }
  const char *path = font_path();
  // A monospaced font's advance is about 0.6 of its size: guess, then come
  // down until it fits.
  int size = std::max(6, advance * 5 / 3);
  for (;;) {
    TTF_Font *font = TTF_OpenFont(path, size);
    if (!font) {
      *why = std::string(path) + ": " + TTF_GetError();
      return false;
    }
    int got = advance_of(font);
    if (got <= advance || size <= 6) {
      bool ok = render(font, glyphs);
      TTF_CloseFont(font);
      if (!ok) *why = std::string(path) + ": not a font with the glyphs the overlay needs";
      return ok;
    }
    TTF_CloseFont(font);
    // Scaled by the measured ratio but at least one step down, so the loop ends, at size 6 at the
    // latest. Asked for 8, it starts at 13; a measured 9 then gives 13 * 8 / 9 = 11.
    size = std::max(6, std::min(size - 1, got > 0 ? size * advance / got : size - 1));
  }
}

void release_fonts() {
  if (TTF_WasInit()) TTF_Quit();
}

}  // namespace window

#endif
