// A small model of a terminal screen for the tests: it takes the bytes a
// program writes (cursor moves, colours, characters) or the rows that
// `tmux capture-pane -e -p` prints, and tells which colour each half of a
// cell shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screen_model {

struct Colour {
  enum Kind { kDefault, kIndexed, kRgb } kind = kDefault;
  int value = 0;  // 0-15, or 0xRRGGBB
  bool operator==(const Colour &) const = default;
};

inline Colour indexed(int n) { return {Colour::kIndexed, n}; }
inline Colour rgb(int r, int g, int b) { return {Colour::kRgb, r << 16 | g << 8 | b}; }
std::string describe(const Colour &c);

struct Cell {
  char32_t glyph = U' ';
  Colour fg, bg;
};

class Screen {
 public:
  Screen(int cols, int rows);
  // Interprets output bytes; a newline starts the next row (capture rows).
  void feed(std::string_view bytes);
  // The colours the upper and lower half of a cell show: an upper half block
  // shows its foreground above and its background below, a space shows its
  // background in both halves, anything else shows nothing in particular
  // (reported as the default colour).
  Colour top(int row, int col) const;
  Colour bottom(int row, int col) const;
  const Cell &at(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Escape sequences the model did not understand, for the tests to check.
  const std::vector<std::string> &unknown() const { return unknown_; }
  // The characters of a row, trailing spaces removed.
  std::string text(int row) const;

 private:
  void csi(std::string_view params, char final_byte);
  void sgr(std::string_view params);
  void put(char32_t c);

  int cols_, rows_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  Colour fg_, bg_;
  std::vector<std::string> unknown_;
};

}  // namespace screen_model
