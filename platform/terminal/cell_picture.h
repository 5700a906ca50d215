// The page as character cells: each cell shows two picture pixels, one above
// the other, as a half block with a foreground and a background colour.
#pragma once

#include <cstdint>
#include <vector>

namespace terminal {

// Where the picture lies on a terminal of `cols` x `rows` cells.
struct Layout {
  int cols = 0, rows = 0;   // the terminal
  int left = 0, top = 0;    // the picture's first cell, 0-based
  int width = 0, height = 0;  // the picture in cells; 0 when it does not fit
  bool operator==(const Layout &) const = default;
};

// The largest 4:3 picture that fits, centred. A cell is taken to be twice as
// tall as it is wide, so its two halves are square pixels: a 4:3 picture is
// 8 cells wide for every 3 rows. It grows to 640 x 240 cells at most, a cell
// for every page column: more would show nothing new, and a terminal that
// reports an absurd size must not cost absurd memory.
inline constexpr int kMaxPictureRows = 240;
Layout fit_picture(int cols, int rows);

// The rule that keeps thin lines when many page pixels fall on one picture
// pixel: the rarest colour wins. Of the colours under the picture pixel
// (`present`, bit c for colour c), the one with the fewest pixels on the whole
// page (`page_counts`) shows; ties go to the lower colour index. Black is the
// background and shows only where nothing else is. Lines are the rarest marks
// on a page, so the horizon and the outlines stay visible at any size, and an
// area's own colour fills its inside.
std::uint8_t rarest_colour(std::uint16_t present, const std::uint32_t page_counts[16]);

// A cell packed as top colour << 4 | bottom colour.
inline std::uint8_t pack_cell(std::uint8_t top, std::uint8_t bottom) {
  return static_cast<std::uint8_t>(top << 4 | bottom);
}
inline std::uint8_t cell_top(std::uint8_t cell) { return cell >> 4; }
inline std::uint8_t cell_bottom(std::uint8_t cell) { return cell & 15; }

// Reduces pages of `page_width` x `page_height` palette indices to the cells
// of a layout. Buffers are sized by set_layout; reduce never allocates.
class CellPicture {
 public:
  CellPicture(int page_width, int page_height) : page_width_(page_width), page_height_(page_height) {}
  void set_layout(const Layout &layout);
  void reduce(const std::uint8_t *pixels);
  // width x height cells, row by row.
  const std::uint8_t *cells() const { return cells_.data(); }

 private:
  int page_width_, page_height_;
  Layout layout_;
  struct Span {
    int begin, end;  // page pixels begin .. end - 1
  };
  std::vector<Span> columns_, rows_;  // behind each picture column and row
  std::vector<std::uint8_t> pixel_row_;  // one picture row while a cell row is built
  std::vector<std::uint8_t> cells_;
};

}  // namespace terminal
