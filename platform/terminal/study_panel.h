// The study overlay in the terminal: a panel of text beside or below the
// picture, where there is room for it, with the map in half blocks under or
// beside the text. The picture itself is never drawn on. Pure: the display
// writes the bytes these give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/overlay.h"
#include "platform/terminal/cell_picture.h"
#include "platform/terminal/screen_encoder.h"

namespace terminal {

// The text: the overlay's lines, then a line naming what the map shows, in
// its colours.
inline constexpr int kPanelCols = host::overlay::kLineChars;
inline constexpr int kPanelTextRows = 17;

struct PanelLayout {
  Layout picture;             // in the room the panel leaves
  bool shown = false;         // false: no room; the picture alone, as fit_picture places it
  int left = 0, top = 0;      // the text's first cell
  Layout map;                 // the map's cells, twice as wide as high; width 0: none
  bool operator==(const PanelLayout &) const = default;
};

// The arrangement that leaves the larger picture: the panel at the right
// (text, then the map below it) or at the bottom (text, then the map at its
// right); neither where the text does not fit beside or below a picture of
// at least 16 x 6 cells.
PanelLayout panel_layout(int cols, int rows);

// The map's shapes in `cells` (map.width x map.height cells, packed as
// pack_cell packs them): two map pixels a cell, one above the other, on
// black; shapes are clipped to the square, later ones over earlier ones.
void draw_map(const host::overlay::Content &content, int width, int height, std::uint8_t *cells);

// The text rows, each written only when it changed, padded to the panel's
// width (characters beyond it are cut).
class PanelText {
 public:
  explicit PanelText(ColourMode mode) : mode_(mode) {}
  // Where the text goes; the next frame writes every row.
  void place(int left, int top);
  // The bytes that bring the rows to `content`'s; empty when none changed.
  // Valid until the next call.
  std::string_view frame(const host::overlay::Content &content);

 private:
  void add(std::string &row, std::uint8_t colour, const char *text, int *width);

  ColourMode mode_;
  int left_ = 0, top_ = 0;
  std::vector<std::string> shown_ = std::vector<std::string>(kPanelTextRows);
  std::string row_, out_;
};

}  // namespace terminal
