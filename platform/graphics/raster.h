// Lines and filled polygons on a 640 x 350 page, clipped, with corners
// anywhere in the 16-bit range. Only 32-bit integer arithmetic (no 64-bit
// division, no library calls), so every build, the DOS one included, draws
// the same pixels. The cost of a shape is bounded by its visible part.
//
// A Sink receives the pixels: sink.span(y, x_first, x_last) paints the run of
// row y from x_first to x_last inclusive (0 <= x_first <= x_last <= 639,
// 0 <= y <= 349).
#pragma once

#include <stdint.h>

#include "platform/graphics/page_size.h"

// The row loop of the fill, kept in its callers, where its state stays in
// registers.
#if defined(__GNUC__)
#define RASTER_ROW_LOOP inline __attribute__((always_inline))
#else
#define RASTER_ROW_LOOP inline
#endif

namespace graph::raster {

constexpr int kMaxPoints = 16;

// floor(a / d) and the remainder a - d * floor(a / d) for 0 <= |a| < 2^32 as
// magnitude and sign, d > 0.
struct FloorDiv {
  int32_t q;
  uint32_t r;
};

inline FloorDiv floor_div(uint32_t magnitude, bool negative, uint32_t d) {
  uint32_t q = 0, r = magnitude;  // the usual case on the page, no division needed
  if (magnitude >= d) {
    q = magnitude / d;
    r = magnitude % d;
  }
  if (!negative) return {(int32_t)q, r};
  if (r == 0) return {-(int32_t)q, 0};
  return {-(int32_t)q - 1, d - r};
}

// The minor coordinate b of a line's current step and how it moves on: u
// grows by s each step along the major axis, and on reaching 2 da it wraps
// round and b moves by dir (+1 or -1).
struct Minor {
  int32_t b, u;  // 0 <= u < two_da
  int32_t s, two_da, dir;
};

// The steps until b has moved by k >= 1, with m moved on to that step.
// k * two_da stays below 2^27 for the k asked for here.
inline int32_t steps_to_move(Minor &m, int32_t k) {
  int32_t n = (k * m.two_da - m.u + m.s - 1) / m.s;
  m.u += n * m.s - k * m.two_da;
  m.b += k * m.dir;
  return n;
}

// Narrows the steps [first, last] along the major axis to those whose minor
// coordinate lies in [0, bmax], so that a line passing far beside the page
// costs no steps; b1 is the minor coordinate of the far end point. b moves
// by at most one a step, so a move longer than the steps there are cannot
// reach the page. False when no step is left.
inline bool clip_minor(Minor &m, int b1, int bmax, int *first, int *last) {
  bool grows = m.dir > 0;
  if (grows ? m.b > bmax : m.b < 0) return false;  // past the page already
  int32_t off = grows ? -m.b : m.b - bmax;          // moves still needed to reach it
  if (off > *last - *first) return false;
  if (off > 0) {
    *first += steps_to_move(m, off);
    if (*first > *last) return false;
  }
  bool leaves = grows ? b1 > bmax : b1 < 0;
  int32_t to_leave = grows ? bmax + 1 - m.b : m.b + 1;
  if (leaves && to_leave <= *last - *first) {
    Minor ahead = m;
    int end = *first + steps_to_move(ahead, to_leave) - 1;
    if (end < *last) *last = end;
  }
  return true;
}

// The steps first to last of a line whose minor coordinate b stands still
// for 4 or more steps at a time, a run at a time: along a row (x_major) or
// down a column. The first run's length comes from u; after it u lies in
// [0, s), and every run is `length` or length + 1 steps long, u stepping by
// `rest`, where 2 da = length * s + rest: no division per run.
template <bool x_major, class Sink>
inline void draw_run(int b, int32_t from, int32_t to, Sink &sink) {
  constexpr int bmax = x_major ? kHeight - 1 : kWidth - 1;
  if (b < 0 || b > bmax) return;
  if (x_major) {
    sink.span(b, from, to);
  } else {
    for (int32_t a = from; a <= to; a++) sink.span(a, b, b);
  }
}

template <bool x_major, class Sink>
RASTER_ROW_LOOP void draw_runs(int32_t first, int32_t last, int b, int32_t u, int32_t s, int32_t two_da,
                               int32_t dir, Sink &sink) {
  int32_t steps = last - first;  // steps * s < 2^25
  if (u + steps * s < two_da) {  // one run to the last step
    draw_run<x_major>(b, first, last, sink);
    return;
  }
  int32_t n = (two_da - u + s - 1) / s;
  if ((last - first - n + 1) * s <= two_da) {  // two runs: the second, length or more, to the last step
    draw_run<x_major>(b, first, first + n - 1, sink);
    draw_run<x_major>(b + dir, first + n, last, sink);
    return;
  }
  u += n * s - two_da;
  int32_t length = two_da / s, rest = two_da - length * s;
  for (int32_t a = first;;) {
    draw_run<x_major>(b, a, n - 1 > last - a ? last : a + n - 1, sink);
    if (n > last - a) return;
    a += n;
    b += dir;
    bool longer = u < rest;
    n = length + (longer ? 1 : 0);
    u += (longer ? s : 0) - rest;
  }
}

// Line rule: the major axis is x when |dx| >= |dy|, else y. The end points
// are ordered along the major axis, and each step t along it from the first
// end point (a0, b0) gets the minor coordinate b0 + round(t * db / da), a
// half rounded toward +infinity. Both end points are drawn; pixels off the
// page are dropped. line(a, b) and line(b, a) draw the same pixels.
template <class Sink>  // a sink, or a reference to one
void draw_line_with(int x1, int y1, int x2, int y2, Sink sink) {
  int dx = x2 - x1, dy = y2 - y1;
  bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  // Work in (a, b) = (major, minor) coordinates with a ascending.
  int a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1;
  int a1 = x_major ? x2 : y2, b1 = x_major ? y2 : x2;
  if (a1 < a0) {
    int t = a0; a0 = a1; a1 = t;
    t = b0; b0 = b1; b1 = t;
  }
  int amax = x_major ? kWidth - 1 : kHeight - 1;
  int bmax = x_major ? kHeight - 1 : kWidth - 1;
  int first = a0 < 0 ? 0 : a0;
  int last = a1 > amax ? amax : a1;
  if (first > last) return;

  if (b0 == b1) {  // straight along the major axis
    if (b0 < 0 || b0 > bmax) return;
    if (x_major) {
      sink.span(b0, first, last);
    } else {
      for (int a = first; a <= last; a++) sink.span(a, b0, b0);
    }
    return;
  }

  int32_t da = a1 - a0;  // > 0 here, since |db| <= da and db != 0
  int32_t db = b1 - b0;
  int32_t two_da = 2 * da;
  // minor(t) = b0 + floor((2 t db + da) / (2 da)); keep quotient q, remainder r.
  uint32_t t0 = (uint32_t)(first - a0);
  uint32_t prod = t0 * (uint32_t)(db < 0 ? -db : db);  // < 2^32
  FloorDiv h = floor_div(prod, false, (uint32_t)da);
  Minor m;
  m.two_da = two_da;
  if (db > 0) {
    int32_t rr = 2 * (int32_t)h.r + da;  // < 3 da
    m.b = b0 + h.q + (rr >= two_da ? 1 : 0);
    m.u = rr >= two_da ? rr - two_da : rr;
    m.s = 2 * db;
    m.dir = 1;
  } else {  // the remainder falls and wraps below 0: u counts it from the top
    int32_t rr = da - 2 * (int32_t)h.r;  // in (-da, da]
    m.b = b0 - h.q - (rr < 0 ? 1 : 0);
    m.u = two_da - 1 - (rr < 0 ? rr + two_da : rr);
    m.s = -2 * db;
    m.dir = -1;
  }
  if (b0 < 0 || b0 > bmax || b1 < 0 || b1 > bmax) {
    if (!clip_minor(m, b1, bmax, &first, &last)) return;
    // Still within the page (as clipping keeps them), stated for the compiler.
    if (first < 0 || last > amax) return;
  }
  int b = m.b;
  int32_t u = m.u, s = m.s, dir = m.dir;
  if (da >= 2 * s) {  // runs of 4 or more steps on which b stands still
    if (x_major) {
      draw_runs<true>(first, last, b, u, s, two_da, dir, sink);
    } else {
      draw_runs<false>(first, last, b, u, s, two_da, dir, sink);
    }
    return;
  }
  for (int a = first; a <= last; a++) {
    if (b >= 0 && b <= bmax) {
      if (x_major) sink.span(b, a, a);
      else sink.span(a, b, b);
    }
    u += s;
    bool wrap = u >= two_da;
    u -= wrap ? two_da : 0;
    b += wrap ? dir : 0;
  }
}

// Fill rule (even-odd, closed spans, half-open rows): on row y an edge from
// (xa, ya) to (xb, yb) crosses when min(ya, yb) <= y < max(ya, yb), at the
// exact x = xa + (y - ya)(xb - xa)/(yb - ya). Sorted, the crossings pair up
// as (c0, c1), (c2, c3), ...; pixel (x, y) is inside when c2i <= x <= c2i+1
// for some i. So an edge counts at its upper end and not its lower one, and
// horizontal edges never cross; a quad that crosses itself fills both of its
// lobes once. The outline drawn over the fill covers the boundary.
//
// Where a crossing lies left of column 0 or right of the last column, it
// paints exactly as one at -1 or at kWidth would: the order of the crossings
// stays, and every run is clipped to the page. So each edge knows the rows on
// which its crossing lies on the page; on the rows before and after them it
// stands still beside the page, is never stepped, and rows where every
// crossing lies on one side are skipped whole.
constexpr int32_t kLeft = -1, kRight = kWidth, kOnPage = 0;

// An edge's crossing on the current row, and its step to the next row.
struct Crossing {
  int32_t x;         // floor of the crossing
  int32_t rem;       // crossing = x + rem / den, 0 <= rem < den
  int32_t den;
  int32_t step;      // floor(dx / den)
  int32_t step_rem;  // dx - step * den
};

struct Edge {
  int32_t y_first, y_end;        // rows y_first <= y < y_end
  int32_t page_first, page_end;  // of these, the rows whose crossing lies on the page
  int32_t before, after;         // kLeft or kRight: the side on the rows before and after those
  Crossing c;                    // on the current row, from page_first on
};

inline void next_row(Crossing &e) {
  e.x += e.step;
  e.rem += e.step_rem;
  if (e.rem >= e.den) {
    e.rem -= e.den;
    e.x++;
  }
}

// kLeft or kRight where the edge lies beside the page on row y, kOnPage where
// its crossing lies on it; `stop` comes down to the row where that changes.
inline int32_t side_at(const Edge &e, int32_t y, int32_t *stop) {
  if (y < e.page_first) {
    if (e.page_first < *stop) *stop = e.page_first;
    return e.before;
  }
  if (y < e.page_end) {
    if (e.page_end < *stop) *stop = e.page_end;
    return kOnPage;
  }
  return e.after;
}

// A crossing standing still at the side of the page.
inline Crossing standing(int32_t side) { return Crossing{side, 0, 1, 0, 0}; }

// True when, on all of rows [y, end), every crossing lies on the same side of
// the page, so that those rows paint nothing.
inline bool beside_page(const Edge *edges, const int *active, int k, int32_t y, int32_t end) {
  int32_t side = kOnPage;
  for (int i = 0; i < k; i++) {
    const Edge &e = edges[active[i]];
    int32_t s = end <= e.page_first ? e.before : y >= e.page_end ? e.after : kOnPage;
    if (s == kOnPage || (side != kOnPage && s != side)) return false;
    side = s;
  }
  return true;
}

// Crossings keyed 2 * floor + (fraction != 0): the order of two crossings
// with equal keys never changes which pixels are filled.
inline int32_t key(const Crossing &e) { return 2 * e.x + (e.rem != 0 ? 1 : 0); }

// The run between two sorted keys, clipped to the page.
template <class Sink>
inline void fill_run(int32_t y, int32_t left_key, int32_t right_key, Sink &sink) {
  int32_t from = (left_key >> 1) + (left_key & 1);  // ceil of the left crossing
  int32_t to = right_key >> 1;                      // floor of the right crossing
  if (from < 0) from = 0;
  if (to > kWidth - 1) to = kWidth - 1;
  if (from <= to) sink.span(y, from, to);
}

// Rows [y, end) crossed by exactly two crossings, as every row of a convex
// polygon is: no sorting, the smaller key first. Both keys lie in
// [0, 2 kWidth - 1] (crossings on the page, or standing in for one beside
// it, see beside), so the run needs no clipping.
template <class Sink>
RASTER_ROW_LOOP void fill_between(Crossing &crossing_a, Crossing &crossing_b, int32_t y, int32_t end,
                                  Sink &sink) {
  // Copies, so that they stay in registers across the sink's calls.
  Crossing a = crossing_a, b = crossing_b;
  for (; y < end; y++) {
    int32_t ka = key(a), kb = key(b);
    next_row(a);
    next_row(b);
    int32_t left = ka <= kb ? ka : kb, right = ka <= kb ? kb : ka;
    int32_t from = (left >> 1) + (left & 1), to = right >> 1;
    if (from <= to) sink.span(y, from, to);
  }
  crossing_a = a;
  crossing_b = b;
}

// Paired with a crossing on the page, one left of the page paints as one at
// column 0 would, and one right of it as one just short of column kWidth.
inline Crossing beside(int32_t side) {
  return side == kLeft ? Crossing{0, 0, 1, 0, 0} : Crossing{kWidth - 1, 1, 2, 0, 0};
}

// Rows [y, end) crossed by two edges of which one at least lies beside the
// page on some of them: in stretches where neither changes side.
template <class Sink>
void fill_beside(Edge &edge_a, Edge &edge_b, int32_t y, int32_t end, Sink &sink) {
  while (y < end) {
    int32_t stop = end;
    int32_t side_a = side_at(edge_a, y, &stop), side_b = side_at(edge_b, y, &stop);
    if (side_a == kOnPage || side_b == kOnPage) {
      Crossing a = side_a == kOnPage ? edge_a.c : beside(side_a);
      Crossing b = side_b == kOnPage ? edge_b.c : beside(side_b);
      fill_between(a, b, y, stop, sink);
      if (side_a == kOnPage) edge_a.c = a;
      if (side_b == kOnPage) edge_b.c = b;
    } else if (side_a != side_b) {  // one on each side: whole rows
      for (int32_t row = y; row < stop; row++) sink.span(row, 0, kWidth - 1);
    }
    y = stop;
  }
}

// True when the edge's crossing lies on the page on all of rows [y, end).
inline bool on_page(const Edge &e, int32_t y, int32_t end) { return y >= e.page_first && end <= e.page_end; }

// Rows [y, end) crossed by the k > 2 edges `active`: the keys sorted on
// every row, since edges may cross each other inside the band.
template <class Sink>
void fill_rows(Edge *edges, const int *active, int k, int32_t y, int32_t end, Sink &sink) {
  int32_t keys[kMaxPoints];
  for (; y < end; y++) {
    for (int i = 0; i < k; i++) {
      Edge &e = edges[active[i]];
      int32_t kk;
      if (y < e.page_first) {
        kk = 2 * e.before;
      } else if (y < e.page_end) {
        kk = key(e.c);
        next_row(e.c);
      } else {
        kk = 2 * e.after;
      }
      int m = i;
      while (m > 0 && keys[m - 1] > kk) {
        keys[m] = keys[m - 1];
        m--;
      }
      keys[m] = kk;
    }
    for (int i = 0; i + 1 < k; i += 2) fill_run(y, keys[i], keys[i + 1], sink);
  }
}

// For an edge with an end beside the page, from (xa, ya) down by den rows
// and across by dx: of its rows [e.y_first, e.y_end), those on which its
// crossing lies on the page, and the sides before and after them.
inline void find_page_rows(Edge &e, int32_t xa, int32_t ya, int32_t xb, int32_t den, int32_t dx) {
  uint32_t adx = (uint32_t)(dx < 0 ? -dx : dx);
  // On the page on rows ya + t for t in [t_in, t_out). Every product below
  // 33,408 * 65,535 < 2^32.
  int32_t t_in = 0, t_out = den;
  e.before = dx < 0 ? kRight : kLeft;
  e.after = dx < 0 ? kLeft : kRight;
  if (dx == 0) {
    t_in = t_out = den;
    e.before = xa < 0 ? kLeft : kRight;
  } else if (dx > 0) {  // left while t dx < -xa den, right from t dx >= (kWidth - xa) den
    if (xa < 0) t_in = (int32_t)(((uint32_t)(-xa) * (uint32_t)den + adx - 1) / adx);
    if (xa >= kWidth) t_out = 0;
    else if (xb >= kWidth) t_out = (int32_t)(((uint32_t)(kWidth - xa) * (uint32_t)den + adx - 1) / adx);
  } else {  // right while t |dx| <= (xa - kWidth) den, left from t |dx| > xa den
    if (xa >= kWidth) t_in = (int32_t)((uint32_t)(xa - kWidth) * (uint32_t)den / adx) + 1;
    if (xa < 0) t_out = 0;
    else if (xb < 0) t_out = (int32_t)((uint32_t)xa * (uint32_t)den / adx) + 1;
  }
  if (t_in > den) t_in = den;
  if (t_out < t_in) t_out = t_in;
  if (t_out > den) t_out = den;
  int32_t first = e.y_first, end = e.y_end;
  int32_t page_first = ya + t_in, page_end = ya + t_out;
  e.page_first = page_first < first ? first : page_first > end ? end : page_first;
  e.page_end = page_end < first ? first : page_end > end ? end : page_end;
}

// The edge from (xa, ya) down to (xb, yb), ya < yb, on rows [first, end).
inline void set_up_edge(Edge &e, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t first,
                        int32_t end) {
  int32_t den = yb - ya, dx = xb - xa;
  e.y_first = e.page_first = first;
  e.y_end = e.page_end = end;
  e.before = kLeft;
  e.after = kRight;
  if ((uint32_t)xa >= (uint32_t)kWidth || (uint32_t)xb >= (uint32_t)kWidth) {  // an end beside the page
    find_page_rows(e, xa, ya, xb, den, dx);
    if (e.page_first >= e.page_end) {
      e.c = standing(e.before);
      return;
    }
  }
  uint32_t adx = (uint32_t)(dx < 0 ? -dx : dx);
  uint32_t prod = (uint32_t)(e.page_first - ya) * adx;  // < 2^32
  FloorDiv at = floor_div(prod, dx < 0, (uint32_t)den);
  FloorDiv st = {0, 0};  // a crossing on the page for one row only is never stepped
  if (e.page_end - e.page_first > 1) st = floor_div(adx, dx < 0, (uint32_t)den);
  e.c = Crossing{xa + at.q, (int32_t)at.r, den, st.q, (int32_t)st.r};
}

template <class Sink>  // a sink, or a reference to one
void fill_polygon_with(int n, const int16_t *pts, Sink sink) {
  if (n < 3 || n > kMaxPoints) return;
  Edge edges[kMaxPoints];
  int count = 0;
  int32_t ytop = kHeight, ybottom = -1;
  for (int i = 0; i < n; i++) {
    int j = (i + 1 == n) ? 0 : i + 1;
    int32_t xa = pts[2 * i], ya = pts[2 * i + 1];
    int32_t xb = pts[2 * j], yb = pts[2 * j + 1];
    if (ya == yb) continue;
    if (yb < ya) {
      int32_t t = xa; xa = xb; xb = t;
      t = ya; ya = yb; yb = t;
    }
    int32_t first = ya < 0 ? 0 : ya;
    int32_t end = yb > kHeight ? kHeight : yb;
    if (first >= end) continue;
    set_up_edge(edges[count++], xa, ya, xb, yb, first, end);
    if (first < ytop) ytop = first;
    if (end - 1 > ybottom) ybottom = end - 1;
  }

  // Rows go in bands between the rows where an edge begins or ends: within a
  // band the same edges cross every row.
  for (int32_t y = ytop; y <= ybottom;) {
    int32_t band_end = ybottom + 1;
    int active[kMaxPoints];
    int k = 0;
    for (int i = 0; i < count; i++) {
      const Edge &e = edges[i];
      if (e.y_first > y) {
        if (e.y_first < band_end) band_end = e.y_first;
      } else if (e.y_end > y) {
        if (e.y_end < band_end) band_end = e.y_end;
        active[k++] = i;
      }
    }
    // Every row is crossed by an even number of edges, so k is never 1.
    if (k == 2) {
      Edge &a = edges[active[0]], &b = edges[active[1]];
      if (on_page(a, y, band_end) && on_page(b, y, band_end)) {
        fill_between(a.c, b.c, y, band_end, sink);
      } else if (!beside_page(edges, active, k, y, band_end)) {
        fill_beside(a, b, y, band_end, sink);
      }
    } else if (k > 2 && !beside_page(edges, active, k, y, band_end)) {
      fill_rows(edges, active, k, y, band_end, sink);
    }
    y = band_end;
  }
}

// A sink whose span is const keeps no state of its own (it paints through
// what it holds), so it is passed on as a copy, which the compiler keeps in
// registers; the sink itself would be read again after every byte the page
// stores, since a byte may alias anything. Other sinks go by reference.
template <class Sink>
concept StatelessSink = __is_trivially_copyable(Sink) && requires(const Sink &s) { s.span(0, 0, 0); };

template <class Sink, bool copied = StatelessSink<Sink>>
struct PassedAs {
  using type = Sink &;
};
template <class Sink>
struct PassedAs<Sink, true> {
  using type = Sink;
};
template <class Sink>
using Passed = typename PassedAs<Sink>::type;

template <class Sink>
void draw_line(int x1, int y1, int x2, int y2, Sink &sink) {
  draw_line_with<Passed<Sink>>(x1, y1, x2, y2, sink);
}

template <class Sink>
void fill_polygon(int n, const int16_t *pts, Sink &sink) {
  fill_polygon_with<Passed<Sink>>(n, pts, sink);
}

}  // namespace graph::raster
