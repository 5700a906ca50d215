// The visible page as 32-bit pixels for the window: each palette index
// becomes its colour as 0xFFRRGGBB, either 1:1 into a texture that the GPU
// stretches, or stretched here into a window surface. Only the rows that
// changed are converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/display.h"
#include "platform/window/scaling.h"

namespace window {

namespace kernels {
// Eight window pixels of a row widened to any width of at least the page's:
// pixel k shows line[base + index[k]] mixed with the pixel after it by
// weight[k]/256. At that width eight window pixels never show more than
// eight page pixels, so the indices fit in one vector.
struct Chunk {
  int base = 0;
  std::uint8_t index[8] = {};
  std::uint8_t weight[8] = {};
  bool blends = false;  // some weight is not 0
};
struct Set;
}  // namespace kernels

// The 16 colours as 0xFFRRGGBB.
extern const std::uint32_t kArgbPalette[16];

struct RowSpan {
  int first = 0, end = 0;  // rows [first, end); empty when first == end
  bool empty() const { return first >= end; }
};

// The rows in which two pages differ, as runs in order. Runs fewer than
// kJoin rows apart are one, and there are at most kMax: converting a few
// unchanged rows costs less than another piece for the window system.
// Each run also knows the page columns its rows differ in, so that only
// those reach the screen.
struct RowRuns {
  static constexpr int kMax = 16, kJoin = 4;
  RowSpan runs[kMax];
  RowSpan columns[kMax];  // of runs[i]: columns [first, end), a span across
  int count = 0;
  bool empty() const { return count == 0; }
  // From the first changed row to the last.
  RowSpan span() const { return count ? RowSpan{runs[0].first, runs[count - 1].end} : RowSpan{}; }
  static RowRuns just(RowSpan rows);
};
// Only the rows whose `compared` is not 0 are compared, when given: the
// others are known to be equal.
RowRuns changed_rows(const std::uint8_t *a, const std::uint8_t *b, const std::uint8_t *compared = nullptr);

// Page rows `rows` 1:1; `out` is the output of the first of them, rows
// `out_pitch` pixels apart.
void page_to_argb(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, int out_pitch);

// Two 0xAARRGGBB colours mixed channel by channel, `weight`/256 of `b`,
// rounded; two channels at a time, each in 16 bits of its own.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
  const std::uint32_t wa = static_cast<std::uint32_t>(256 - weight), wb = static_cast<std::uint32_t>(weight);
  std::uint32_t rb = ((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u) >> 8 & 0x00FF00FFu;
  std::uint32_t ag = ((a >> 8 & 0x00FF00FFu) * wa + (b >> 8 & 0x00FF00FFu) * wb + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// The instructions the conversion may use; `best` is the widest this
// processor has. The others are for tests and benchmarks.
enum class Isa { portable, sse2, avx2, best };
bool isa_available(Isa isa);

// The page stretched over an area of the window, by the taps of the scaling
// plan: across first, each row rounded, then down. Built once for a size;
// converting allocates nothing.
class Scaler {
 public:
  // For an area of `w` x `h` pixels; false when there is no memory for it,
  // and the scaler then draws nothing.
  bool resize(int w, int h, Filter filter);
  int width() const { return w_; }
  int height() const { return h_; }
  Filter filter() const { return filter_; }
  const std::vector<Tap> &across() const { return xs_; }
  const std::vector<Tap> &down() const { return ys_; }

  // Writes the area's rows that show page rows `rows`; `out` is the area's
  // top left, rows `out_pitch` pixels apart. Returns the area rows written.
  // Where only page columns `columns` of those rows changed, a whole-step
  // stretch converts just the columns round them; any other, whole rows.
  RowSpan convert(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, std::ptrdiff_t out_pitch,
                  Isa isa = Isa::best, RowSpan columns = RowSpan{0, host::kWidth});
  // The area's columns that show any of page columns `columns`, blended or
  // as their own: all that changes when only those change.
  RowSpan area_columns(RowSpan columns) const;

 private:
  void widen(const std::uint8_t *row, std::uint32_t *out, const kernels::Set &k);

  int w_ = 0, h_ = 0;
  Filter filter_ = Filter::even;
  int whole_ = 0;  // window pixels per page pixel when every one across is the page pixel's own; else 0
  std::vector<Tap> xs_, ys_;
  std::vector<Span> rows_, columns_;  // the taps by page row and column
  std::vector<std::uint32_t> lines_;  // two widened page rows, where no whole step serves
  int line_pitch_ = 0;                // their distance: the width rounded up to whole chunks
  std::vector<kernels::Chunk> chunks_;  // the width's chunks; none below the page's width
  std::vector<std::uint32_t> page_line_;  // a page row 1:1, widened from
};

}  // namespace window
