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

namespace raster {

constexpr int kWidth = 640;
constexpr int kHeight = 350;
constexpr int kMaxPoints = 16;

// floor(a / d) and the remainder a - d * floor(a / d) for 0 <= |a| < 2^32 as
// magnitude and sign, d > 0.
struct FloorDiv {
  int32_t q;
  uint32_t r;
};

inline FloorDiv floor_div(uint32_t magnitude, bool negative, uint32_t d) {
  uint32_t q = magnitude / d;
  uint32_t r = magnitude % d;
  if (!negative) return {(int32_t)q, r};
  if (r == 0) return {-(int32_t)q, 0};
  return {-(int32_t)q - 1, d - r};
}

// Line rule: the major axis is x when |dx| >= |dy|, else y. The end points
// are ordered along the major axis, and each step t along it from the first
// end point (a0, b0) gets the minor coordinate b0 + round(t * db / da), a
// half rounded toward +infinity. Both end points are drawn; pixels off the
// page are dropped. line(a, b) and line(b, a) draw the same pixels.
template <class Sink>
void draw_line(int x1, int y1, int x2, int y2, Sink &sink) {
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
  int32_t q, r;
  if (db > 0) {
    int32_t rr = 2 * (int32_t)h.r + da;  // < 3 da
    q = h.q + (rr >= two_da ? 1 : 0);
    r = rr >= two_da ? rr - two_da : rr;
  } else {
    int32_t rr = da - 2 * (int32_t)h.r;  // in (-da, da]
    q = -h.q - (rr < 0 ? 1 : 0);
    r = rr < 0 ? rr + two_da : rr;
  }
  int32_t step = 2 * db;
  if (x_major && da >= 4 * (db < 0 ? -db : db)) {
    // Runs of 4 or more pixels on a row: each run whole, its length from the
    // remainder, in place of a step per pixel.
    int32_t s = step < 0 ? -step : step;
    for (int a = first; a <= last;) {
      // The pixels from a on that keep minor coordinate q.
      int32_t n = db > 0 ? (two_da - r + s - 1) / s : r / s + 1;
      int b = b0 + q;
      if (b >= 0 && b <= bmax) sink.span(b, a, n - 1 > last - a ? last : a + n - 1);
      if (n > last - a) break;
      a += n;
      if (db > 0) { r += n * s - two_da; q++; }
      else { r += two_da - n * s; q--; }
    }
    return;
  }
  for (int a = first; a <= last; a++) {
    int b = b0 + q;
    if (b >= 0 && b <= bmax) {
      if (x_major) sink.span(b, a, a);
      else sink.span(a, b, b);
    }
    r += step;
    if (r >= two_da) { r -= two_da; q++; }
    else if (r < 0) { r += two_da; q--; }
  }
}

// Fill rule (even-odd, closed spans, half-open rows): on row y an edge from
// (xa, ya) to (xb, yb) crosses when min(ya, yb) <= y < max(ya, yb), at the
// exact x = xa + (y - ya)(xb - xa)/(yb - ya). Sorted, the crossings pair up
// as (c0, c1), (c2, c3), ...; pixel (x, y) is inside when c2i <= x <= c2i+1
// for some i. So an edge counts at its upper end and not its lower one, and
// horizontal edges never cross; a quad that crosses itself fills both of its
// lobes once. The outline drawn over the fill covers the boundary.
struct Edge {
  int32_t y_first, y_end;  // rows y_first <= y < y_end
  int32_t x;               // floor of the crossing on the current row
  int32_t rem;             // crossing = x + rem / den, 0 <= rem < den
  int32_t den;
  int32_t step;            // floor(dx / den)
  int32_t step_rem;        // dx - step * den
};

inline void next_row(Edge &e) {
  e.x += e.step;
  e.rem += e.step_rem;
  if (e.rem >= e.den) {
    e.rem -= e.den;
    e.x++;
  }
}

// The edge moved down `rows` rows at once (rows <= kHeight, so every product
// stays far inside 32 bits).
inline void advance(Edge &e, int32_t rows) {
  int32_t rem = e.rem + e.step_rem * rows;
  e.x += e.step * rows + rem / e.den;
  e.rem = rem % e.den;
}

// True when every crossing of the band's `rows` rows lies left of column 0
// or right of the last one, so that the band paints nothing. A crossing moves
// linearly, so its first and last rows bound it.
inline bool beside_page(const Edge *edges, const int *active, int k, int32_t rows) {
  for (int i = 0; i < k; i++) {  // the usual case, decided without dividing
    int32_t x = edges[active[i]].x;
    if (x >= 0 && x < kWidth) return false;
  }
  bool left = true, right = true;
  for (int i = 0; i < k; i++) {
    Edge last = edges[active[i]];
    advance(last, rows - 1);
    int32_t x0 = edges[active[i]].x, x1 = last.x;
    if (x0 >= 0 || x1 >= 0) left = false;
    if (x0 < kWidth || x1 < kWidth) right = false;
  }
  return left || right;
}

// Crossings keyed 2 * floor + (fraction != 0): the order of two crossings
// with equal keys never changes which pixels are filled.
inline int32_t key(const Edge &e) { return 2 * e.x + (e.rem != 0 ? 1 : 0); }

// The run between two sorted keys, clipped to the page.
template <class Sink>
inline void fill_run(int32_t y, int32_t left_key, int32_t right_key, Sink &sink) {
  int32_t from = (left_key >> 1) + (left_key & 1);  // ceil of the left crossing
  int32_t to = right_key >> 1;                      // floor of the right crossing
  if (from < 0) from = 0;
  if (to > kWidth - 1) to = kWidth - 1;
  if (from <= to) sink.span(y, from, to);
}

// Rows [y, end) crossed by exactly two edges, as every row of a convex
// polygon is: no sorting, the smaller key first.
template <class Sink>
void fill_between(Edge &edge_a, Edge &edge_b, int32_t y, int32_t end, Sink &sink) {
  // Copies, so that they stay in registers across the sink's calls.
  Edge a = edge_a, b = edge_b;
  for (; y < end; y++) {
    int32_t ka = key(a), kb = key(b);
    next_row(a);
    next_row(b);
    if (ka <= kb) {
      fill_run(y, ka, kb, sink);
    } else {
      fill_run(y, kb, ka, sink);
    }
  }
  edge_a = a;
  edge_b = b;
}

// Rows [y, end) crossed by the k > 2 edges `active`: the keys sorted on
// every row, since edges may cross each other inside the band.
template <class Sink>
void fill_rows(Edge *edges, const int *active, int k, int32_t y, int32_t end, Sink &sink) {
  int32_t keys[kMaxPoints];
  for (; y < end; y++) {
    for (int i = 0; i < k; i++) {
      Edge &e = edges[active[i]];
      int32_t kk = key(e);
      int m = i;
      while (m > 0 && keys[m - 1] > kk) {
        keys[m] = keys[m - 1];
        m--;
      }
      keys[m] = kk;
      next_row(e);
    }
    for (int i = 0; i + 1 < k; i += 2) fill_run(y, keys[i], keys[i + 1], sink);
  }
}

template <class Sink>
void fill_polygon(int n, const int16_t *pts, Sink &sink) {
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
    Edge &e = edges[count++];
    e.y_first = first;
    e.y_end = end;
    e.den = yb - ya;
    int32_t dx = xb - xa;
    FloorDiv s = floor_div((uint32_t)(dx < 0 ? -dx : dx), dx < 0, (uint32_t)e.den);
    e.step = s.q;
    e.step_rem = (int32_t)s.r;
    uint32_t prod = (uint32_t)(first - ya) * (uint32_t)(dx < 0 ? -dx : dx);  // < 2^32
    FloorDiv c = floor_div(prod, dx < 0, (uint32_t)e.den);
    e.x = xa + c.q;
    e.rem = (int32_t)c.r;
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
    int32_t rows = band_end - y;
    if (k < 2 || beside_page(edges, active, k, rows)) {
      // Nothing to paint in the band: the edges go straight to its end, so
      // that corners far off the page cost no more than their visible part.
      for (int i = 0; i < k; i++) {
        if (edges[active[i]].y_end > band_end) advance(edges[active[i]], rows);
      }
    } else if (k == 2) {
      fill_between(edges[active[0]], edges[active[1]], y, band_end, sink);
    } else {
      fill_rows(edges, active, k, y, band_end, sink);
    }
    y = band_end;
  }
}

}  // namespace raster
