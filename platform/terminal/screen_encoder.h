// The bytes that bring a terminal from the last frame's cells to this one's:
// only changed cells are written, with the fewest cursor moves and colour
// changes this simple scheme finds. Nothing is allocated per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/cell_picture.h"

namespace terminal {

enum class ColourMode {
  kAnsi16,    // the 16 standard colours, SGR 30-37, 90-97, 40-47, 100-107
  kTrueColour,  // SGR 38;2;r;g;b and 48;2;r;g;b with the exact EGA colours
};

// The terminal's colour number (ANSI order: red is bit 0, blue bit 2) for
// an EGA colour (blue is bit 0, red bit 2); brightness stays bit 3.
constexpr int ansi_colour(int ega) { return (ega & 8) | (ega & 2) | (ega & 1) << 2 | (ega & 4) >> 2; }

// COLORTERM=truecolor or 24bit: exact colours; anything else: the 16.
ColourMode colour_mode_from(const char *colorterm);

class ScreenEncoder {
 public:
  // `whole_screen`: the cells are the screen's, and a frame drawn in full
  // clears it first; else they are a region of it, and only they are drawn.
  explicit ScreenEncoder(ColourMode mode, bool whole_screen = true) : mode_(mode), whole_screen_(whole_screen) {}
  // Sizes the buffers; the next frame clears the screen and draws every cell.
  void set_layout(const Layout &layout);
  // Forgets what the terminal shows (after it was used by someone else): the
  // next frame is drawn in full.
  void redraw_all() { full_ = true; }
  // Forgets where the cursor is and the colours in force: someone else wrote
  // to the terminal since the last frame.
  void forget_cursor() { fg_ = bg_ = cursor_row_ = cursor_col_ = -1; }
  // The bytes for `cells` (layout width x height, row by row); empty when
  // nothing changed. Valid until the next call.
  std::string_view frame(const std::uint8_t *cells);

 private:
  void put(std::string_view text);
  void put_number(int n);
  void move_to(int row, int col);
  void set_colours(int fg, int bg);
  void put_colour(bool foreground, int ega);

  ColourMode mode_;
  bool whole_screen_;
  Layout layout_;
  bool full_ = true;
  std::vector<std::uint8_t> shown_;  // the cells the terminal shows
  std::vector<char> out_;
  char *at_ = nullptr;
  int fg_ = -1, bg_ = -1;            // colours in force on the terminal, -1 unknown
  int cursor_row_ = -1, cursor_col_ = -1;
};

}  // namespace terminal
