/*
 * Replays terminal output onto a grid of cells, so that a test can ask for the colours and
 * characters a user would see. feed splits the bytes into control sequences, line controls and
 * UTF-8 characters; csi moves the cursor or clears, sgr sets the current colours, and put stores a
 * character with those colours. Cursor, colours and grid last from one feed to the next, so a
 * frame may build on what earlier ones left. Escape sequences it cannot interpret are collected in
 * unknown_ and the replay goes on.
 */
#include "tests/terminal/screen_model.h"

#include <cstdio>
#include <cstdlib>

namespace screen_model {

std::string describe(const Colour &c) {
  char text[32];
  switch (c.kind) {
    case Colour::kDefault: return "default";
    case Colour::kIndexed: std::snprintf(text, sizeof text, "ansi %d", c.value); return text;
    case Colour::kRgb: std::snprintf(text, sizeof text, "#%06x", c.value); return text;
  }
  return "?";
}

Screen::Screen(int cols, int rows)
    : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

Colour Screen::top(int row, int col) const {
  const Cell &c = at(row, col);
  if (c.glyph == U'\u2580') return c.fg;
  if (c.glyph == U' ') return c.bg;
  return {};
}

Colour Screen::bottom(int row, int col) const {
  const Cell &c = at(row, col);
  if (c.glyph == U'\u2580' || c.glyph == U' ') return c.bg;
  return {};
}

std::string Screen::text(int row) const {
  std::string s;
  for (int col = 0; col < cols_; col++) {
    char32_t g = at(row, col).glyph;
    // One byte per column whatever the character, so an offset in the string is also a column.
    s += g < 0x80 ? static_cast<char>(g) : '?';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Screen::put(char32_t c) {
  // A cursor move or a run of newlines can leave the position outside the grid; characters written
  // there are dropped.
  if (row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) {
    Cell &cell = cells_[static_cast<std::size_t>(row_ * cols_ + col_)];
    cell = {c, fg_, bg_};
  }
  // The cursor stops in the last column instead of wrapping: on 8 columns it stays at 7, and a
  // further character overwrites that cell.
  if (col_ < cols_ - 1) col_++;
}

void Screen::feed(std::string_view b) {
  std::size_t i = 0;
  while (i < b.size()) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B && i + 1 < b.size() && b[i + 1] == '[') {
      // Parameter bytes run up to the first byte outside 0x20 to 0x3F, which is the final byte:
      // ESC [ 2 J gives the parameters "2" and the final byte J.
      std::size_t k = i + 2;
      while (k < b.size() && static_cast<unsigned char>(b[k]) >= 0x20 && static_cast<unsigned char>(b[k]) <= 0x3F) k++;
      // A sequence cut off by the end of the buffer is reported, not continued by the next feed,
      // so callers must pass whole sequences.
      if (k == b.size()) {
        unknown_.emplace_back(b.substr(i));
        return;
      }
      csi(b.substr(i + 2, k - i - 2), b[k]);
      i = k + 1;
    } else if (c == 0x1B) {
      unknown_.emplace_back(b.substr(i, 2));
      i += 2;
    } else if (c == '\n') {
      row_++;
      col_ = 0;
      fg_ = bg_ = {};  // capture rows start afresh
      i++;
    } else if (c == '\r') {
      col_ = 0;
      i++;
    } else if (c < 0x80) {
      put(c);
      i++;
    } else {
      // The lead byte gives the length and the top bits. The half block E2 96 80 has length 3 and
      // mask 0x0F, so cp goes 0x2, 0x96, 0x2580.
      int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      char32_t cp = c & (0x3F >> (length - 1));
      for (int k = 1; k < length && i + static_cast<std::size_t>(k) < b.size(); k++)
        cp = cp << 6 | (static_cast<unsigned char>(b[i + static_cast<std::size_t>(k)]) & 0x3F);
      put(cp);
      i += static_cast<std::size_t>(length);
    }
  }
}

namespace {

std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  std::size_t at = 0;
  // The <= makes empty parameters yield a single 0, so a bare ESC [ m resets the colours and csi
  // can read n[0] without a size check.
  while (at <= params.size()) {
    std::size_t end = params.find(';', at);
    if (end == std::string_view::npos) end = params.size();
    out.push_back(std::atoi(std::string(params.substr(at, end - at)).c_str()));
    at = end + 1;
  }
  return out;
}

}  // namespace

void Screen::csi(std::string_view params, char final_byte) {
  if (!params.empty() && params[0] == '?' && (final_byte == 'h' || final_byte == 'l')) return;  // modes
  std::vector<int> n = numbers(params);
  switch (final_byte) {
    case 'm': sgr(params); return;
    case 'H':
      // Positions count from 1, and a missing or zero number means 1: "3;4" becomes row 2, column
      // 3.
      row_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
      col_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
      return;
    case 'J':
      if (n[0] == 2) {
        // Cleared cells take the current background, so a colour reset has to come before the
        // clear to get the default one. The cursor stays where it is.
        for (Cell &c : cells_) c = {U' ', {}, bg_};
        return;
      }
      break;
    default: break;
  }
  unknown_.push_back("CSI " + std::string(params) + final_byte);
}

void Screen::sgr(std::string_view params) {
  std::vector<int> n = numbers(params);
  for (std::size_t k = 0; k < n.size(); k++) {
    int p = n[k];
    if (p == 0) fg_ = bg_ = {};
    else if (p >= 30 && p <= 37) fg_ = indexed(p - 30);
    else if (p >= 90 && p <= 97) fg_ = indexed(p - 90 + 8);
    else if (p >= 40 && p <= 47) bg_ = indexed(p - 40);
    else if (p >= 100 && p <= 107) bg_ = indexed(p - 100 + 8);
    else if (p == 39) fg_ = {};
    else if (p == 49) bg_ = {};
    else if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
      (p == 38 ? fg_ : bg_) = rgb(n[k + 2], n[k + 3], n[k + 4]);
      // Skips the colour's own numbers; otherwise the zeros in 38;2;0;0;170 would be read as
      // resets and 170 as an unknown code.
      k += 4;
    } else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
      (p == 38 ? fg_ : bg_) = indexed(n[k + 2]);
      k += 2;
    } else {
      unknown_.push_back("SGR " + std::to_string(p));
    }
  }
}

}  // namespace screen_model
