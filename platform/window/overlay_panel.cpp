#include "platform/window/overlay_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/ega_palette.h"

namespace window {
namespace {

using host::overlay::Content;
using host::overlay::MapPoint;

constexpr std::uint32_t kPanelBackground = 0xFF141414, kMapBackground = 0xFF000000, kFrame = 0xFF555555;
constexpr int kTextRows = 16;  // the most lines the overlay writes

std::uint32_t argb(std::uint8_t index) {
  const std::uint8_t *c = ega::kPalette[index & 15];
  return 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
}

int margin_of(const Rect &panel) { return std::max(2, panel.w / 40); }

// Pixels inside `clip` only.
struct Canvas {
  std::uint32_t *pixels;
  int pitch;
  Rect clip;

  bool inside(int x, int y) const { return x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h; }
  void put(int x, int y, std::uint32_t c) {
    if (inside(x, y)) pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] = c;
  }
  // `c` over what is there, by `a` of 255.
  void blend(int x, int y, std::uint32_t c, unsigned a) {
    if (!inside(x, y) || a == 0) return;
    std::uint32_t &p = pixels[static_cast<std::ptrdiff_t>(y) * pitch + x];
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      unsigned under = (p >> shift) & 0xFF, over = (c >> shift) & 0xFF;
      out |= ((under * (255 - a) + over * a + 127) / 255) << shift;
    }
    p = out;
  }
  void fill(const Rect &r, std::uint32_t c) {
    const int x0 = std::max(r.x, clip.x), x1 = std::min(r.x + r.w, clip.x + clip.w);
    const int y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.h, clip.y + clip.h);
    for (int y = y0; y < y1 && x0 < x1; y++) {
      std::uint32_t *row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      std::fill(row + x0, row + x1, c);
    }
  }
};

// One code point from UTF-8 at `s`, moving past it; '?' for a malformed one.
std::uint32_t next_code_point(const unsigned char *&s) {
  unsigned char c = *s++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  std::uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; i++) {
    if ((*s & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  return cp;
}

void text(Canvas &canvas, const Glyphs &glyphs, int x, int y, const char *utf8, std::uint32_t colour) {
  const int cell = glyphs.advance * glyphs.line_height;
  for (const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8); *s; x += glyphs.advance) {
    int g = glyphs.index_of(next_code_point(s));
    if (g < 0) return;
    const std::uint8_t *coverage = glyphs.coverage.data() + static_cast<std::ptrdiff_t>(g) * cell;
    for (int gy = 0; gy < glyphs.line_height; gy++)
      for (int gx = 0; gx < glyphs.advance; gx++) canvas.blend(x + gx, y + gy, colour, coverage[gy * glyphs.advance + gx]);
  }
}

// The part of the segment inside the canvas's clip (Liang-Barsky); false
// when none is.
bool clip_segment(const Rect &r, double &x0, double &y0, double &x1, double &y1) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.x, r.x + r.w - 1 - x0, y0 - r.y, r.y + r.h - 1 - y0};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
  return true;
}

void segment(Canvas &canvas, double x0, double y0, double x1, double y1, std::uint32_t colour, int width) {
  if (!clip_segment(canvas.clip, x0, y0, x1, y1)) return;
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
  for (int i = 0; i <= steps; i++) {
    double t = steps ? static_cast<double>(i) / steps : 0;
    int x = static_cast<int>(std::lround(x0 + t * (x1 - x0))) - width / 2;
    int y = static_cast<int>(std::lround(y0 + t * (y1 - y0))) - width / 2;
    for (int dy = 0; dy < width; dy++)
      for (int dx = 0; dx < width; dx++) canvas.put(x + dx, y + dy, colour);
  }
}

struct MapFrame {
  Rect square;
  double x(MapPoint p) const { return square.x + p.x * (square.w - 1); }
  double y(MapPoint p) const { return square.y + p.y * (square.h - 1); }
};

void paint_map(Canvas &canvas, const Content &content, const Glyphs &glyphs, const Rect &square) {
  if (square.w < 8 || square.h < 8) return;
  canvas.fill(square, kMapBackground);
  const MapFrame frame{square};
  Canvas map{canvas.pixels, canvas.pitch, square};
  const int width = std::max(1, square.w / 300);
  for (int i = 0; i < content.shape_count; i++) {
    const host::overlay::Shape &s = content.shapes[i];
    const int lines = s.closed && s.count > 2 ? s.count : s.count - 1;
    for (int k = 0; k < lines; k++) {
      MapPoint a = s.points[k], b = s.points[(k + 1) % s.count];
      segment(map, frame.x(a), frame.y(a), frame.x(b), frame.y(b), argb(s.colour), width);
    }
  }
  if (!glyphs.empty()) {
    for (int i = 0; i < content.label_count; i++) {
      const host::overlay::Label &l = content.labels[i];
      text(map, glyphs, static_cast<int>(frame.x(l.at)) + 2 * width + 1,
           static_cast<int>(frame.y(l.at)) - glyphs.line_height / 2, l.text, argb(l.colour));
    }
  }
  // The frame last, over shapes that reach the edge.
  for (int k = 0; k < 4; k++) {
    static const MapPoint corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MapPoint a = corner[k], b = corner[(k + 1) % 4];
    segment(map, frame.x(a), frame.y(a), frame.x(b), frame.y(b), kFrame, 1);
  }
}

}  // namespace

int Glyphs::index_of(std::uint32_t code_point) const {
  int question = -1;
  for (std::size_t i = 0; i < code_points.size(); i++) {
    if (code_points[i] == code_point) return static_cast<int>(i);
    if (code_points[i] == '?') question = static_cast<int>(i);
  }
  return question;
}

std::vector<std::uint32_t> overlay_code_points() {
  std::vector<std::uint32_t> points;
  for (std::uint32_t c = 0x20; c < 0x7F; c++) points.push_back(c);
  points.push_back(0xB0);  // degree
  return points;
}

int panel_width(int h) { return h * 11 / 20; }

Split split(int w, int h, bool overlay) {
  if (!overlay) return Split{picture_rect(w, h), Rect{0, 0, 0, 0}};
  int pw = std::min(panel_width(h), w / 2);
  return Split{picture_rect(w - pw, h), Rect{w - pw, 0, pw, h}};
}

int text_advance(const Rect &panel) {
  return std::max(1, (panel.w - 2 * margin_of(panel)) / host::overlay::kLineChars);
}

Rect map_square(const Rect &panel, const Glyphs &glyphs) {
  const int m = margin_of(panel);
  const int top = panel.y + m + (glyphs.empty() ? 0 : kTextRows * glyphs.line_height + m);
  const int side = std::max(0, std::min(panel.w - 2 * m, panel.y + panel.h - m - top));
  return Rect{panel.x + (panel.w - side) / 2, top, side, side};
}

void paint_panel(const Content &content, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels, int pitch) {
  Canvas canvas{pixels, pitch, panel};
  canvas.fill(panel, kPanelBackground);
  if (!glyphs.empty()) {
    const int m = margin_of(panel);
    Canvas lines{pixels, pitch, Rect{panel.x, panel.y, panel.w, std::min(panel.h, m + kTextRows * glyphs.line_height)}};
    for (int i = 0; i < content.line_count; i++)
      text(lines, glyphs, panel.x + m, panel.y + m + i * glyphs.line_height, content.lines[i].text,
           argb(content.lines[i].colour));
  }
  paint_map(canvas, content, glyphs, map_square(panel, glyphs));
}

}  // namespace window
