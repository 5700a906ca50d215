/*
 * Shrinks a page of palette indices to packed half-block cells. fit_picture chooses the picture's
 * size and place, and set_layout turns that into page spans for each picture column and row, with
 * buffers to match. reduce then walks those spans, lets rarest_colour pick one colour for each,
 * and packs two picture rows into one cell row.
 */
#include "platform/terminal/cell_picture.h"

#include <algorithm>

namespace terminal {
namespace {

// The page pixels behind each of `picture` pixels in a line of `page`: at
// least one, so that a picture larger than the page repeats pixels.
template <typename Span>
void split(int picture, int page, std::vector<Span> &out) {
  out.resize(static_cast<std::size_t>(picture));
  for (int i = 0; i < picture; i++) {
    // Neighbours share a boundary, so shrinking skips no page pixel: 10 over 4 gives 0-2, 2-5,
    // 5-7, 7-10, ends excluded.
    int begin = static_cast<int>(static_cast<long>(i) * page / picture);
    int end = static_cast<int>(static_cast<long>(i + 1) * page / picture);
    out[static_cast<std::size_t>(i)] = Span{begin, std::max(end, begin + 1)};
  }
}

}  // namespace

Layout fit_picture(int cols, int rows) {
  Layout l;
  l.cols = std::max(cols, 0);
  l.rows = std::max(rows, 0);
  int height = std::min({l.rows, l.cols * 3 / 8, kMaxPictureRows});
  // Adding 1 rounds 8/3 of the height to the nearest column: 80 x 24 cells give a 64 x 24 picture,
  // 8 columns in.
  int width = std::min(l.cols, (height * 8 + 1) / 3);
  if (width <= 0 || height <= 0) return l;
  l.width = width;
  l.height = height;
  l.left = (l.cols - width) / 2;
  l.top = (l.rows - height) / 2;
  return l;
}

std::uint8_t rarest_colour(std::uint16_t present, const std::uint32_t page_counts[16]) {
  // 0 also means nothing found yet, so black never competes on its count.
  std::uint8_t best = 0;
  for (std::uint8_t c = 1; c < 16; c++)
    if ((present >> c & 1) && (best == 0 || page_counts[c] < page_counts[best])) best = c;
  return best;
}

void CellPicture::set_layout(const Layout &layout) {
  layout_ = layout;
  split(layout.width, page_width_, columns_);
  split(2 * layout.height, page_height_, rows_);
  // Two picture rows: the upper must survive until the lower is done.
  pixel_row_.assign(static_cast<std::size_t>(2 * layout.width), 0);
  cells_.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0);
}

void CellPicture::reduce(const std::uint8_t *pixels) {
  std::uint32_t counts[16] = {};
  const std::uint8_t *end = pixels + static_cast<std::ptrdiff_t>(page_width_) * page_height_;
  // The whole page is counted first, so a colour ranks the same in every cell.
  for (const std::uint8_t *p = pixels; p != end; p++) counts[*p & 15]++;
  const int width = layout_.width;
  for (int row = 0; row < 2 * layout_.height; row++) {
    const Span ys = rows_[static_cast<std::size_t>(row)];
    std::uint8_t *out = pixel_row_.data() + (row & 1) * width;
    for (int col = 0; col < width; col++) {
      const Span xs = columns_[static_cast<std::size_t>(col)];
      unsigned present = 0;
      for (int y = ys.begin; y < ys.end; y++) {
        const std::uint8_t *p = pixels + static_cast<std::ptrdiff_t>(y) * page_width_;
        for (int x = xs.begin; x < xs.end; x++) present |= 1u << (p[x] & 15);
      }
      out[col] = rarest_colour(static_cast<std::uint16_t>(present), counts);
    }
    // An odd row completes a cell row: rows 6 and 7 fill cell row 3.
    if (row & 1) {
      std::uint8_t *cells = cells_.data() + static_cast<std::ptrdiff_t>(row / 2) * width;
      for (int col = 0; col < width; col++) cells[col] = pack_cell(pixel_row_[static_cast<std::size_t>(col)], out[col]);
    }
  }
}

}  // namespace terminal
