#include "platform/window/page_pixels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/host/display.h"
#include "platform/window/row_kernels.h"

namespace window {
namespace {

using host::kHeight;
using host::kWidth;

Isa resolved(Isa isa) {
  if (isa != Isa::best) return isa;
  for (Isa i : {Isa::avx2, Isa::sse2})
    if (kernels::has(i)) return i;
  return Isa::portable;
}

// Resolved once: the processor does not change while the program runs.
Isa best_isa() {
  static const Isa best = resolved(Isa::best);
  return best;
}

}  // namespace

using kernels::argb;
const std::uint32_t kArgbPalette[16] = {
    argb(0), argb(1), argb(2),  argb(3),  argb(4),  argb(5),  argb(6),  argb(7),
    argb(8), argb(9), argb(10), argb(11), argb(12), argb(13), argb(14), argb(15),
};

bool isa_available(Isa isa) { return isa == Isa::best || kernels::has(isa); }

RowRuns RowRuns::just(RowSpan rows) {
  RowRuns r;
  if (!rows.empty()) {
    r.runs[r.count] = rows;
    r.columns[r.count++] = RowSpan{0, kWidth};
  }
  return r;
}

namespace {

// The columns [first, end) in which two rows that differ differ, eight
// bytes at a time from either end.
static_assert(kWidth % 8 == 0);
RowSpan differing_columns(const std::uint8_t *a, const std::uint8_t *b) {
  auto word_differs = [&](int x) {
    std::uint64_t u = 0, v = 0;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    return u != v;
  };
  int first = 0, end = kWidth;
  while (first < kWidth && !word_differs(first)) first += 8;
  while (end > first && !word_differs(end - 8)) end -= 8;
  while (first < end && a[first] == b[first]) first++;
  while (end > first && a[end - 1] == b[end - 1]) end--;
  return RowSpan{first, end};
}

}  // namespace

RowRuns changed_rows(const std::uint8_t *a, const std::uint8_t *b, const std::uint8_t *compared) {
  RowRuns r;
  for (int y = 0; y < kHeight; y++) {
    if ((compared && !compared[y]) || std::memcmp(a + y * kWidth, b + y * kWidth, kWidth) == 0) continue;
    const RowSpan across = differing_columns(a + y * kWidth, b + y * kWidth);
    if (r.count && (y - r.runs[r.count - 1].end < RowRuns::kJoin || r.count == RowRuns::kMax)) {
      r.runs[r.count - 1].end = y + 1;
      RowSpan &columns = r.columns[r.count - 1];
      columns = RowSpan{std::min(columns.first, across.first), std::max(columns.end, across.end)};
    } else {
      r.runs[r.count] = RowSpan{y, y + 1};
      r.columns[r.count++] = across;
    }
  }
  return r;
}

void page_to_argb(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, int out_pitch) {
  const kernels::WholeStep step = kernels::for_isa(best_isa()).step1;
  for (int y = rows.first; y < rows.end; y++, out += out_pitch)
    step(kernels::RowJob{page + y * kWidth, nullptr, 0, nullptr, out, 1, out_pitch});
}

bool Scaler::resize(int w, int h, Filter filter) {
  if (w == w_ && h == h_ && filter == filter_) return w_ > 0;
  w_ = h_ = whole_ = 0;
  filter_ = filter;
  if (w <= 0 || h <= 0) return false;
  try {
    xs_.resize(static_cast<std::size_t>(w));
    ys_.resize(static_cast<std::size_t>(h));
    rows_.resize(kHeight);
    columns_.resize(kWidth);
    line_pitch_ = (w + 7) / 8 * 8;
    lines_.resize(2 * static_cast<std::size_t>(line_pitch_));
    page_line_.resize(kWidth + 16);
    chunks_.clear();
  } catch (const std::bad_alloc &) {
    return false;
  }
  plan_axis(kWidth, w, filter, xs_.data());
  plan_axis(kHeight, h, filter, ys_.data());
  spans_of(xs_.data(), w, kWidth, columns_.data());
  spans_of(ys_.data(), h, kHeight, rows_.data());
  // At least the page's width, eight window pixels show at most eight page
  // pixels: a chunk of the vectorised widening.
  if (w >= kWidth) {
    try {
      chunks_.resize(static_cast<std::size_t>(line_pitch_ / 8));
    } catch (const std::bad_alloc &) {
      return false;
    }
    for (int c = 0; c < line_pitch_ / 8 && !chunks_.empty(); c++) {
      kernels::Chunk &chunk = chunks_[static_cast<std::size_t>(c)];
      chunk.base = xs_[static_cast<std::size_t>(8 * c)].source;
      for (int i = 0; i < 8; i++) {
        const Tap &t = xs_[static_cast<std::size_t>(std::min(8 * c + i, w - 1))];
        if (t.source - chunk.base > 7) {  // a plan that skips page pixels: a pixel at a time
          chunks_.clear();
          break;
        }
        chunk.index[i] = static_cast<std::uint8_t>(t.source - chunk.base);
        chunk.weight[i] = static_cast<std::uint8_t>(t.weight);
        chunk.blends |= t.weight != 0;
      }
    }
  }
  // Whole steps across (640, 1280 wide) are widened straight from the page.
  int k = w / kWidth;
  bool whole = w % kWidth == 0 && (k == 1 || k == 2);
  for (int x = 0; whole && x < w; x++) whole = xs_[x] == Tap{x / k, 0};
  whole_ = whole ? k : 0;
  w_ = w;
  h_ = h;
  return true;
}

void Scaler::widen(const std::uint8_t *row, std::uint32_t *out, const kernels::Set &k) {
  if (!chunks_.empty()) {
    // Whole chunks straight into `out`, which ends at the width; the last
    // part of one through a chunk of its own.
    k.step1(kernels::RowJob{row, nullptr, 0, nullptr, page_line_.data(), 1, 0});
    const int whole = w_ / 8, rest = w_ % 8;
    k.widen_line(page_line_.data(), chunks_.data(), whole, out);
    if (rest) {
      std::uint32_t tail[8];
      k.widen_line(page_line_.data(), chunks_.data() + whole, 1, tail);
      std::memcpy(out + 8 * whole, tail, static_cast<std::size_t>(rest) * sizeof *out);
    }
    return;
  }
  // Smaller than the page: a pixel at a time.
  std::uint32_t left = 0;
  for (int x = 0; x < kWidth; x++) {
    const Span &s = columns_[x];
    const std::uint32_t c = kArgbPalette[row[x] & 15];
    for (int o = s.first; o < s.end; o++) out[o] = c;
    if (s.blend >= 0) out[s.blend] = left == c ? c : blend(left, c, s.weight);
    left = c;
  }
}

RowSpan Scaler::convert(const std::uint8_t *page, RowSpan rows, std::uint32_t *out, std::ptrdiff_t out_pitch,
                        Isa isa, RowSpan columns) {
  RowSpan written{0, 0};
  const int first = std::max(rows.first, 0), end = std::min(rows.end, kHeight);
  if (w_ <= 0 || first >= end) return written;
  isa = resolved(isa);
  const kernels::Set &k = kernels::for_isa(isa);
  const kernels::WholeStep step = whole_ == 1 ? k.step1 : whole_ == 2 ? k.step2 : nullptr;
  // The changed columns, rounded out to what the loops take.
  constexpr int kStep = kernels::kColumnStep;
  const int from = std::clamp(columns.first, 0, kWidth) / kStep * kStep;
  const int to = std::max(from, (std::clamp(columns.end, 0, kWidth) + kStep - 1) / kStep * kStep);
  auto note = [&written](int from, int to) {
    if (from >= to) return;
    written.first = written.empty() ? from : std::min(written.first, from);
    written.end = std::max(written.end, to);
  };
  auto line = [this](int y) { return lines_.data() + (y & 1) * static_cast<std::ptrdiff_t>(line_pitch_); };
  auto area_row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * out_pitch; };
  // The row below the changed ones has its blended row mixed with the last of them.
  const int last = std::min(end + 1, kHeight);
  const std::uint32_t *previous = nullptr;  // the row above, widened
  for (int y = first; y < last; y++) {
    const Span &r = rows_[y];
    const bool own = y < end;
    std::uint32_t *blended = r.blend >= 0 ? area_row(r.blend) : nullptr;
    if (!own && !blended) continue;
    const std::uint8_t *row = page + y * kWidth;
    const std::uint8_t *above = y > 0 ? row - kWidth : nullptr;  // only read for a blended row, never on row 0
    const int own_count = own ? r.end - r.first : 0;
    if (step) {
      step(kernels::RowJob{row + from, blended ? above + from : nullptr, r.weight, blended ? blended + whole_ * from : nullptr,
                           area_row(r.first) + whole_ * from, own_count, out_pitch, to - from});
    } else {
      // Widened into its first own row, copied into the others; the blended
      // row mixes it with the row above as widened last (or anew, for the
      // first changed row).
      if (blended && y == first) {
        widen(above, line(y - 1), k);
        previous = line(y - 1);
      }
      // A page row equal to the one above (most of a picture's sky and
      // ground) is that row's widened pixels again, and so is its blend.
      const std::size_t bytes = static_cast<std::size_t>(w_) * sizeof *out;
      const bool repeats = previous && above && std::memcmp(row, above, kWidth) == 0;
      std::uint32_t *widened = own_count > 0 ? area_row(r.first) : line(y);
      if (repeats) {
        std::memcpy(widened, previous, bytes);
      } else {
        widen(row, widened, k);
      }
      for (int o = r.first + 1; o < r.first + own_count; o++) std::memcpy(area_row(o), widened, bytes);
      if (blended && repeats) {
        std::memcpy(blended, widened, bytes);
      } else if (blended) {
        k.blend_line(previous, widened, r.weight, blended, w_);
      }
      previous = widened;
    }
    if (blended) note(r.blend, r.blend + 1);
    note(r.first, r.first + own_count);
  }
  return written;
}

RowSpan Scaler::area_columns(RowSpan columns) const {
  if (w_ <= 0 || columns.empty()) return RowSpan{};
  // Area pixel i shows page pixel `source`, and source + 1 when it blends;
  // both only grow with i.
  const auto begin = xs_.begin(), end = xs_.begin() + w_;
  const auto from = std::partition_point(begin, end, [&](const Tap &t) { return t.source + (t.weight != 0) < columns.first; });
  const auto past = std::partition_point(from, end, [&](const Tap &t) { return t.source < columns.end; });
  return RowSpan{static_cast<int>(from - begin), static_cast<int>(past - begin)};
}

}  // namespace window
