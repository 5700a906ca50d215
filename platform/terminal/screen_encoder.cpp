#include "platform/terminal/screen_encoder.h"

#include <strings.h>

#include <cstring>

#include "platform/ega_palette.h"

namespace terminal {
namespace {

// The most one cell can cost: a cursor move (ESC [ rrrrr ; ccccc H), both
// colours in 24 bits (ESC [ 38;2;rrr;ggg;bbb ; 48;2;rrr;ggg;bbb m) and a
// three-byte character.
constexpr std::size_t kMaxCellBytes = 14 + 36 + 3;
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
constexpr std::string_view kUpperHalf = "\xe2\x96\x80";  // U+2580, drawn in the foreground colour

}  // namespace

ColourMode colour_mode_from(const char *colorterm) {
  if (colorterm && (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0))
    return ColourMode::kTrueColour;
  return ColourMode::kAnsi16;
}

void ScreenEncoder::set_layout(const Layout &layout) {
  layout_ = layout;
  std::size_t cells = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
  shown_.assign(cells, 0);
  out_.resize(kClear.size() + cells * kMaxCellBytes);
  full_ = true;
}

void ScreenEncoder::put(std::string_view text) {
  std::memcpy(at_, text.data(), text.size());
  at_ += text.size();
}

void ScreenEncoder::put_number(int n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) *at_++ = digits[--k];
}

void ScreenEncoder::move_to(int row, int col) {
  if (row == cursor_row_ && col == cursor_col_) return;
  put("\x1b[");
  put_number(row + 1);
  *at_++ = ';';
  put_number(col + 1);
  *at_++ = 'H';
  cursor_row_ = row;
  cursor_col_ = col;
}

void ScreenEncoder::put_colour(bool foreground, int ega) {
  if (mode_ == ColourMode::kTrueColour) {
    put(foreground ? "38;2;" : "48;2;");
    const std::uint8_t *rgb = ega::kPalette[ega];
    put_number(rgb[0]);
    *at_++ = ';';
    put_number(rgb[1]);
    *at_++ = ';';
    put_number(rgb[2]);
    return;
  }
  int ansi = ansi_colour(ega);
  int base = foreground ? (ansi < 8 ? 30 : 90) : (ansi < 8 ? 40 : 100);
  put_number(base + (ansi & 7));
}

// fg < 0: the foreground does not matter for this cell.
void ScreenEncoder::set_colours(int fg, int bg) {
  bool new_fg = fg >= 0 && fg != fg_;
  bool new_bg = bg != bg_;
  if (!new_fg && !new_bg) return;
  put("\x1b[");
  if (new_fg) put_colour(true, fg);
  if (new_fg && new_bg) *at_++ = ';';
  if (new_bg) put_colour(false, bg);
  *at_++ = 'm';
  if (new_fg) fg_ = fg;
  bg_ = bg;
}

std::string_view ScreenEncoder::frame(const std::uint8_t *cells) {
  at_ = out_.data();
  if (full_) {
    if (whole_screen_) put(kClear);
    forget_cursor();
  }
  for (int row = 0; row < layout_.height; row++) {
    const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(layout_.width);
    for (int col = 0; col < layout_.width; col++) {
      std::uint8_t cell = cells[first + static_cast<std::size_t>(col)];
      std::uint8_t &shown = shown_[first + static_cast<std::size_t>(col)];
      if (!full_ && cell == shown) continue;
      shown = cell;
      int screen_col = layout_.left + col;
      move_to(layout_.top + row, screen_col);
      int top = cell_top(cell), bottom = cell_bottom(cell);
      if (top == bottom) {
        set_colours(-1, bottom);  // a space shows only its background
        *at_++ = ' ';
      } else {
        set_colours(top, bottom);
        put(kUpperHalf);
      }
      // The cursor moves on. After the terminal's last column it stays put
      // on some terminals, but the next cell then lies on another row and
      // is placed anew anyway.
      cursor_col_ = screen_col + 1;
    }
  }
  full_ = false;
  return {out_.data(), static_cast<std::size_t>(at_ - out_.data())};
}

}  // namespace terminal
