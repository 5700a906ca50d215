// The study overlay in the window: a panel at the right of the picture with
// the overlay's text above and its map below, painted into 32-bit pixels.
// No SDL types here: the layout and the painting are tested on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/overlay.h"
#include "platform/window/layout.h"

namespace window {

// One monospaced font at one size: each glyph's coverage (0 to 255) in a
// cell `advance` wide and `line_height` high, the baseline where the font
// puts it.
struct Glyphs {
  int advance = 0, line_height = 0;
  std::vector<std::uint32_t> code_points;  // the glyphs held, in order
  std::vector<std::uint8_t> coverage;      // advance * line_height bytes per glyph
  bool empty() const { return code_points.empty(); }
  // The glyph for a code point; '?' for one it lacks; -1 without glyphs.
  int index_of(std::uint32_t code_point) const;
};

// The code points the overlay's text uses: printable ASCII and the degree sign.
std::vector<std::uint32_t> overlay_code_points();

// The narrowest text cell: 8 pixels (the font's line is then 14 or more).
inline constexpr int kMinAdvance = 8;

// How the panel shares the output with the picture.
enum class Placement {
  none,    // no overlay
  beside,  // at the right of the picture
  below,   // under it, the text at its left and the map at its right
  over,    // over the picture's right part, translucent: no room for either
};

struct Split {
  Rect picture;
  Rect panel;  // empty without the overlay
  Placement placement = Placement::none;
};

// The panel's width beside a picture `h` pixels high, never so narrow that
// its text cells would be under kMinAdvance.
int panel_width(int h);
// The height of a panel below the picture: the text at kMinAdvance.
int panel_height_below();
// Where the picture (4:3, centred in what is left) and the panel go in an
// output of `w` x `h`: beside or below, whichever leaves the picture larger,
// where the picture keeps at least half the width (beside) or the height
// (below); else over it.
Split split(int w, int h, bool overlay);

// The width of one character for the panel's text: kLineChars of them fill
// the panel between its margins, its kTextRows lines its height, and never
// under kMinAdvance.
int text_advance(const Rect &panel);

// Paints `content` over the whole panel, `pixels` being the panel's top-left
// pixel in a buffer `pitch` pixels wide. Without glyphs only the map shows.
void paint_panel(const host::overlay::Content &content, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels,
                 int pitch);

// A translucent panel's opacity, of 255.
inline constexpr unsigned kOverAlpha = 216;

// `w` x `h` panel pixels laid over `under` (`pitch` pixels a row) at `alpha`
// of 255.
void lay_over(const std::uint32_t *panel, int w, int h, std::uint32_t *under, int pitch, unsigned alpha);

// Where the map square lies in a panel: at the right of the text where the
// panel is wide enough, else below it, as large as fits.
Rect map_square(const Rect &panel, const Glyphs &glyphs);

// Paints a panel again only where its content changed since its last paint:
// each line of text and the map on its own, so that a new frame number costs
// one line. The pixels come out as paint_panel's.
class PanelPainter {
 public:
  PanelPainter();
  // `content` painted over the last paint into the same pixels; the rows
  // painted, as a rectangle as wide as the panel (h 0: nothing changed).
  Rect paint(const host::overlay::Content &content, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels,
             int pitch);
  // The pixels no longer hold the last paint (a new surface, a new texture):
  // the next paint paints all.
  void forget() { valid_ = false; }

 private:
  std::unique_ptr<host::overlay::Content> last_;
  bool valid_ = false;
  Rect panel_{0, 0, 0, 0};
  int advance_ = 0, line_height_ = 0;
  std::size_t glyph_count_ = 0;
};

}  // namespace window
