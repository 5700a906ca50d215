#include "platform/terminal/study_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ega_palette.h"

namespace terminal {
namespace {

// The least picture worth showing beside the panel, and the least map.
constexpr int kMinPictureCols = 16, kMinPictureRows = 6, kMinMapRows = 4;

constexpr std::uint8_t kLegendColour = 8;

// The picture in the room the panel leaves (`room_cols` x `room_rows` of the
// terminal's `cols` x `rows`), and whether it is large enough to show.
bool fit_in_room(int cols, int rows, int room_cols, int room_rows, PanelLayout *p) {
  p->picture = fit_picture(room_cols, room_rows);
  p->picture.cols = cols;
  p->picture.rows = rows;
  p->shown = p->picture.width >= kMinPictureCols && p->picture.height >= kMinPictureRows;
  return p->shown;
}

PanelLayout beside(int cols, int rows) {
  PanelLayout p;
  if (rows < kPanelTextRows || !fit_in_room(cols, rows, cols - kPanelCols - 1, rows, &p)) return p;
  p.left = cols - kPanelCols;
  const int map_rows = std::min(kPanelCols / 2, rows - kPanelTextRows - 1);
  if (map_rows >= kMinMapRows) p.map = Layout{cols, rows, p.left, kPanelTextRows + 1, 2 * map_rows, map_rows};
  return p;
}

PanelLayout below(int cols, int rows) {
  PanelLayout p;
  if (cols < kPanelCols || !fit_in_room(cols, rows, cols, rows - kPanelTextRows - 1, &p)) return p;
  p.top = rows - kPanelTextRows;
  const int map_cols = std::min(2 * kPanelTextRows, cols - kPanelCols - 1) & ~1;
  const int band = map_cols / 2 >= kMinMapRows ? kPanelCols + 1 + map_cols : kPanelCols;
  p.left = (cols - band) / 2;
  if (band > kPanelCols) p.map = Layout{cols, rows, p.left + kPanelCols + 1, p.top, map_cols, map_cols / 2};
  return p;
}

// One map pixel, where it lies on the map.
void plot(std::uint8_t *cells, int width, int height, int x, int y, std::uint8_t colour) {
  if (x < 0 || x >= width || y < 0 || y >= 2 * height) return;
  std::uint8_t &cell = cells[(y / 2) * width + x];
  cell = y % 2 == 0 ? pack_cell(colour, cell_bottom(cell)) : pack_cell(cell_top(cell), colour);
}

// The part of the segment from (x0, y0) to (x1, y1) inside [0, w) x [0, h),
// by its ends' parameters along it; false when none is.
bool clip(double x0, double y0, double dx, double dy, double w, double h, double *t0, double *t1) {
  *t0 = 0;
  *t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0, w - x0, y0, h - y0};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) *t0 = std::max(*t0, r);
    else *t1 = std::min(*t1, r);
  }
  return *t0 <= *t1;
}

void line(std::uint8_t *cells, int width, int height, host::overlay::MapPoint a, host::overlay::MapPoint b,
          std::uint8_t colour) {
  const double w = width, h = 2.0 * height;
  const double x0 = a.x * w, y0 = a.y * h, dx = b.x * w - x0, dy = b.y * h - y0;
  double t0, t1;
  // Just inside the far edges, so that a point on them stays on the map.
  if (!clip(x0, y0, dx, dy, w - 1e-3, h - 1e-3, &t0, &t1)) return;
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0)));
  for (int k = 0; k <= steps; k++) {
    const double t = steps == 0 ? t0 : t0 + (t1 - t0) * k / steps;
    plot(cells, width, height, static_cast<int>(std::floor(x0 + dx * t)), static_cast<int>(std::floor(y0 + dy * t)),
         colour);
  }
}

// An EGA colour on black, after a reset: the panel's own background, as
// the picture's, so that its bright and grey lines read on a light terminal
// as on a dark one.
void colour_sgr(std::string &out, ColourMode mode, std::uint8_t ega) {
  char text[40];
  if (mode == ColourMode::kTrueColour) {
    const std::uint8_t *rgb = ega::kPalette[ega & 15];
    std::snprintf(text, sizeof text, "\x1b[0;38;2;%d;%d;%d;48;2;0;0;0m", rgb[0], rgb[1], rgb[2]);
  } else {
    const int ansi = ansi_colour(ega & 15);
    std::snprintf(text, sizeof text, "\x1b[0;%d;40m", (ansi < 8 ? 30 : 90) + (ansi & 7));
  }
  out += text;
}

}  // namespace

PanelLayout panel_layout(int cols, int rows) {
  const PanelLayout side = beside(cols, rows), bottom = below(cols, rows);
  if (side.shown && (!bottom.shown || side.picture.height >= bottom.picture.height)) return side;
  if (bottom.shown) return bottom;
  PanelLayout none;
  none.picture = fit_picture(cols, rows);
  return none;
}

void draw_map(const host::overlay::Content &content, int width, int height, std::uint8_t *cells) {
  std::fill(cells, cells + width * height, pack_cell(0, 0));
  for (int i = 0; i < content.shape_count; i++) {
    const host::overlay::Shape &s = content.shapes[i];
    if (s.count == 1) line(cells, width, height, s.points[0], s.points[0], s.colour);
    for (int k = 0; k + 1 < s.count; k++) line(cells, width, height, s.points[k], s.points[k + 1], s.colour);
    if (s.closed && s.count > 2) line(cells, width, height, s.points[s.count - 1], s.points[0], s.colour);
  }
}

void PanelText::place(int left, int top) {
  left_ = left;
  top_ = top;
  for (std::string &row : shown_) {
    row.clear();
    row.reserve(8 * kPanelCols);
  }
  row_.reserve(8 * kPanelCols);
  out_.reserve(static_cast<std::size_t>(kPanelTextRows) * 10 * kPanelCols);
}

// `text` in `colour`, as far as the row's `width` left allows.
void PanelText::add(std::string &row, std::uint8_t colour, const char *text, int *width) {
  colour_sgr(row, mode_, colour);
  for (const char *c = text; *c; c++) {
    const bool starts = (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
    if (starts && *width == kPanelCols) break;
    if (starts) ++*width;
    row += *c;
  }
}

std::string_view PanelText::frame(const host::overlay::Content &content) {
  out_.clear();
  for (int r = 0; r < kPanelTextRows; r++) {
    row_.clear();
    int width = 0;
    if (r < kPanelTextRows - 1) {
      if (r < content.line_count) add(row_, content.lines[r].colour, content.lines[r].text, &width);
      else colour_sgr(row_, mode_, kLegendColour);
    } else {
      // What the map shows, named in its colours.
      add(row_, kLegendColour, "map:", &width);
      for (int i = 0; i < content.label_count; i++) {
        add(row_, kLegendColour, " ", &width);
        add(row_, content.labels[i].colour, content.labels[i].text, &width);
      }
    }
    row_.append(static_cast<std::size_t>(kPanelCols - width), ' ');
    if (row_ == shown_[static_cast<std::size_t>(r)]) continue;
    shown_[static_cast<std::size_t>(r)] = row_;
    char move[32];
    std::snprintf(move, sizeof move, "\x1b[%d;%dH", top_ + r + 1, left_ + 1);
    out_ += move;
    out_ += row_;
  }
  if (!out_.empty()) out_ += "\x1b[0m";
  return out_;
}

}  // namespace terminal
