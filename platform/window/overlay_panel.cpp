/*
 * Lays out the study panel and paints its text lines and map into 32-bit pixels. split chooses the
 * panel's place, and text_advance gives the cell width to make glyphs for. PanelPainter::paint
 * goes through paint_panel when its saved state does not apply, and otherwise repaints the lines
 * and the map that differ from the saved content. Both ways share line_rect, paint_line,
 * map_square and paint_map, so they put the same things in the same places. map_at_right decides
 * for text and map alike, which keeps a repainted line off the map.
 */
#include "platform/window/overlay_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

int margin_of(const Rect &panel) { return std::max(2, std::min(panel.w, panel.h) / 40); }

// A text line is about twice as high as a cell is wide, in the fonts used.
constexpr int line_height_for(int advance) { return 2 * advance; }

// The map at the right of the text: where the panel has room for a square at
// least half its height there.
bool map_at_right(const Rect &panel, int advance) {
  const int m = margin_of(panel);
  // Three margins: left of the text, between text and map, and right of the map. With 44
  // characters of 8 pixels, a panel of 1280 x 272 has margins of 6 and 1280 - 18 - 352 = 910
  // pixels left, well over the 136 needed.
  return panel.w - 3 * m - host::overlay::kLineChars * advance >= panel.h / 2;
}

// The part of `r` inside `clip`.
Rect clipped(const Rect &r, const Rect &clip) {
  const int x0 = std::max(r.x, clip.x), x1 = std::min(r.x + r.w, clip.x + clip.w);
  const int y0 = std::max(r.y, clip.y), y1 = std::min(r.y + r.h, clip.y + clip.h);
  // Rectangles that do not meet give a size of 0, not a negative one; x and y may then lie outside
  // both, so callers go by the size.
  return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Pixels inside `clip` only.
struct Canvas {
  // The pixel at coordinate (0, 0): a panel with x or y above 0 is painted that far into the
  // buffer. `pitch` counts pixels, not bytes.
  std::uint32_t *pixels;
  int pitch;
  Rect clip;

  bool inside(int x, int y) const { return x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h; }
  void put(int x, int y, std::uint32_t c) {
    if (inside(x, y)) pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] = c;
  }
  void fill(const Rect &r, std::uint32_t c) {
    const Rect in = clipped(r, clip);
    for (int y = in.y; y < in.y + in.h && in.w > 0; y++) {
      std::uint32_t *row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      std::fill(row + in.x, row + in.x + in.w, c);
    }
  }
};

// `over` on `under` by `a` of 255.
std::uint32_t blended(std::uint32_t under, std::uint32_t over, unsigned a) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    // Adding 127 rounds to the nearest: 20 under 255 at 128 is (2540 + 32640 + 127) / 255 = 138.
    // At 0 and 255 the result is exactly one of the two colours. The alpha bytes of both are
    // ignored and the result is opaque.
    out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
  }
  return out;
}

// A colour at every coverage over one background: text on the panel's own
// background is a lookup a pixel.
struct Shades {
  std::uint32_t of[256];
  Shades(std::uint32_t background, std::uint32_t colour) {
    for (unsigned a = 0; a < 256; a++) of[a] = blended(background, colour, a);
  }
};

// One code point from UTF-8 at `s`, moving past it; '?' for a malformed one.
std::uint32_t next_code_point(const unsigned char *&s) {
  unsigned char c = *s++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three bytes to
  // follow. The degree sign, C2 B0, gives 2, then 2 << 6 | 0x30 = 0xB0.
  std::uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; i++) {
    // The byte that breaks the sequence is not consumed, so a string cut short still shows its
    // terminating zero to the loop in text().
    if ((*s & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  return cp;
}

// `shades` given, the text lies on the background they were made for, and
// each pixel is looked up; else it is blended over what is there.
void text(Canvas &canvas, const Glyphs &glyphs, int x, int y, const char *utf8, std::uint32_t colour,
          const Shades *shades = nullptr) {
  const int cell = glyphs.advance * glyphs.line_height;
  for (const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8); *s; x += glyphs.advance) {
    int g = glyphs.index_of(next_code_point(s));
    // index_of has already fallen back to '?', so a negative index means that the font has
    // neither, and the rest of the string is dropped.
    if (g < 0) return;
    const Rect in = clipped(Rect{x, y, glyphs.advance, glyphs.line_height}, canvas.clip);
    const std::uint8_t *coverage = glyphs.coverage.data() + static_cast<std::ptrdiff_t>(g) * cell;
    for (int py = in.y; py < in.y + in.h; py++) {
      // The cell row is counted from the unclipped `y`, so a glyph cut by the clip shows its
      // remaining part and does not shift.
      const std::uint8_t *from = coverage + (py - y) * glyphs.advance;
      std::uint32_t *row = canvas.pixels + static_cast<std::ptrdiff_t>(py) * canvas.pitch;
      for (int px = in.x; px < in.x + in.w; px++) {
        const unsigned a = from[px - x];
        if (a == 0) continue;
        row[px] = shades ? shades->of[a] : blended(row[px], colour, a);
      }
    }
  }
}

// The part of the segment inside the canvas's clip (Liang-Barsky); false
// when none is.
bool clip_segment(const Rect &r, double &x0, double &y0, double &x1, double &y1) {
  // The visible part runs from t0 to t1 along the segment: edges being entered raise t0, edges
  // being left lower t1. From x -10 to 10 in a rectangle 5 wide at 0, t0 is 10 / 20 = 0.5 and t1
  // is 14 / 20 = 0.7, giving x 0 to 4.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.x, r.x + r.w - 1 - x0, y0 - r.y, r.y + r.h - 1 - y0};
  for (int i = 0; i < 4; i++) {
    // Parallel to this edge: the segment is either wholly outside it or not limited by it, and
    // dividing by p would fail.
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
  // The far end first, since it is worked out from the near end's original values, which the next
  // line overwrites.
  x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
  return true;
}

void segment(Canvas &canvas, double x0, double y0, double x1, double y1, std::uint32_t colour, int width) {
  if (!clip_segment(canvas.clip, x0, y0, x1, y1)) return;
  // As many steps as the longer axis has pixels, so neighbouring samples lie at most a pixel apart
  // and leave no gaps. A segment of no length has 0 steps and draws one dot.
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
  for (int i = 0; i <= steps; i++) {
    double t = steps ? static_cast<double>(i) / steps : 0;
    int x = static_cast<int>(std::lround(x0 + t * (x1 - x0))) - width / 2;
    int y = static_cast<int>(std::lround(y0 + t * (y1 - y0))) - width / 2;
    // A square brush about the sample. Only the centre line was clipped, so put() still has to
    // check each pixel.
    for (int dy = 0; dy < width; dy++)
      for (int dx = 0; dx < width; dx++) canvas.put(x + dx, y + dy, colour);
  }
}

struct MapFrame {
  Rect square;
  // Map coordinates from 0 to 1 reach from the first pixel to the last, hence w - 1: in a square
  // 301 wide, 1 lands on pixel 300, still inside.
  double x(MapPoint p) const { return square.x + p.x * (square.w - 1); }
  double y(MapPoint p) const { return square.y + p.y * (square.h - 1); }
};

void paint_map(Canvas &canvas, const Content &content, const Glyphs &glyphs, const Rect &square) {
  if (square.w < 8 || square.h < 8) return;
  canvas.fill(square, kMapBackground);
  const MapFrame frame{square};
  // Clipped to the square and not the panel, so shapes that leave the map do not run over the
  // text.
  Canvas map{canvas.pixels, canvas.pitch, square};
  const int width = std::max(1, square.w / 300);
  for (int i = 0; i < content.shape_count; i++) {
    const host::overlay::Shape &s = content.shapes[i];
    // A closed shape gets one more line, back to its first point through the modulo below. With
    // two points that would only draw the same line again, and one point or none gives no line.
    const int lines = s.closed && s.count > 2 ? s.count : s.count - 1;
    for (int k = 0; k < lines; k++) {
      MapPoint a = s.points[k], b = s.points[(k + 1) % s.count];
      segment(map, frame.x(a), frame.y(a), frame.x(b), frame.y(b), argb(s.colour), width);
    }
  }
  if (!glyphs.empty()) {
    // Beside its point, moved in where it would run past the map's edge:
    // every label whole.
    for (int i = 0; i < content.label_count; i++) {
      const host::overlay::Label &l = content.labels[i];
      int chars = 0;
      // Counts characters, not bytes: UTF-8 continuation bytes take no cell.
      for (const char *c = l.text; *c; c++) chars += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
      // In a square 200 wide at 0 with cells of 8, five characters may start at 200 - 1 - 40 = 159
      // at most, so a label for x 190 moves from 193 to 159. For a label wider than the map, the
      // max() below keeps its start visible and its end is clipped.
      const int x = std::min(static_cast<int>(frame.x(l.at)) + 2 * width + 1, square.x + square.w - 1 - chars * glyphs.advance);
      const int y = std::min(static_cast<int>(frame.y(l.at)) - glyphs.line_height / 2, square.y + square.h - 1 - glyphs.line_height);
      text(map, glyphs, std::max(x, square.x + 1), std::max(y, square.y + 1), l.text, argb(l.colour));
    }
  }
  // The frame last, over shapes that reach the edge.
  for (int k = 0; k < 4; k++) {
    static const MapPoint corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MapPoint a = corner[k], b = corner[(k + 1) % 4];
    segment(map, frame.x(a), frame.y(a), frame.x(b), frame.y(b), kFrame, 1);
  }
}

// The rows of text line i, within the part of the panel that holds text.
Rect line_rect(const Rect &panel, const Glyphs &glyphs, int i) {
  const int m = margin_of(panel);
  // Beside a map the row ends where map_square puts the map's left edge, so clearing a line leaves
  // the map alone. Lines past kTextRows come out with height 0 and draw nothing.
  const int w = map_at_right(panel, glyphs.advance) ? 2 * m + host::overlay::kLineChars * glyphs.advance : panel.w;
  const Rect text_part{panel.x, panel.y, w, std::min(panel.h, m + kTextRows * glyphs.line_height)};
  return clipped(Rect{panel.x, panel.y + m + i * glyphs.line_height, panel.w, glyphs.line_height}, text_part);
}

// Line i of `content` on the panel's background, which is already there.
void paint_line(const Content &content, int i, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels,
                int pitch) {
  const std::uint32_t colour = argb(content.lines[i].colour);
  // Valid only while the row holds plain kPanelBackground: the shades replace pixels without
  // reading them, so both callers fill the background first.
  const Shades shades(kPanelBackground, colour);
  Canvas row{pixels, pitch, line_rect(panel, glyphs, i)};
  text(row, glyphs, panel.x + margin_of(panel), panel.y + margin_of(panel) + i * glyphs.line_height,
       content.lines[i].text, colour, &shades);
}

bool same_line(const Content &a, const Content &b, int i) {
  // A line missing from both is the same; one missing from only one side is a change, so a line
  // that went away gets cleared.
  const bool in_a = i < a.line_count, in_b = i < b.line_count;
  if (in_a != in_b) return false;
  return !in_a || (a.lines[i].colour == b.lines[i].colour && std::strcmp(a.lines[i].text, b.lines[i].text) == 0);
}

bool same_map(const Content &a, const Content &b) {
  // Equal counts come first, as the loops below index both sides by the counts of `a`.
  if (a.shape_count != b.shape_count || a.label_count != b.label_count) return false;
  for (int i = 0; i < a.shape_count; i++) {
    const host::overlay::Shape &s = a.shapes[i], &t = b.shapes[i];
    if (s.colour != t.colour || s.closed != t.closed || s.count != t.count) return false;
    for (int k = 0; k < s.count; k++)
      if (s.points[k].x != t.points[k].x || s.points[k].y != t.points[k].y) return false;
  }
  for (int i = 0; i < a.label_count; i++) {
    const host::overlay::Label &l = a.labels[i], &m = b.labels[i];
    if (l.colour != m.colour || l.at.x != m.at.x || l.at.y != m.at.y || std::strcmp(l.text, m.text) != 0) return false;
  }
  return true;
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
  // The order fixes each glyph's index and its place in the coverage: 95 ASCII characters, then
  // the degree sign.
  for (std::uint32_t c = 0x20; c < 0x7F; c++) points.push_back(c);
  points.push_back(0xB0);  // degree
  return points;
}

int panel_width(int h) {
  // Margins of a fortieth of the width: 44 cells of 8 and two margins.
  const int legible = (host::overlay::kLineChars * kMinAdvance * 40 + 37) / 38;
  return std::max(h * 11 / 20, legible);
}

int panel_height_below() { return kTextRows * line_height_for(kMinAdvance) + 2 * 8; }

Split split(int w, int h, bool overlay) {
  if (!overlay) return Split{picture_rect(w, h), Rect{0, 0, 0, 0}, Placement::none};
  const int pw = panel_width(h), ph = panel_height_below();
  // The fallback, replaced below if the panel fits beside or below.
  Split best{picture_rect(w, h), Rect{std::max(0, w - pw), 0, std::min(pw, w), h}, Placement::over};
  if (pw <= w / 2) best = Split{picture_rect(w - pw, h), Rect{w - pw, 0, pw, h}, Placement::beside};
  if (ph <= h / 2 && w >= pw) {
    Rect top = picture_rect(w, h - ph);
    // On a tie the panel stays beside. At 1280 x 960 the picture is 752 wide beside a panel of 528
    // but 917 above one of 272, so below wins; at 1920 x 1080 it is 1326 against 1077, so beside
    // does.
    if (best.placement == Placement::over || top.w > best.picture.w)
      best = Split{top, Rect{0, h - ph, w, ph}, Placement::below};
  }
  return best;
}

int text_advance(const Rect &panel) {
  const int m = margin_of(panel);
  const int across = (panel.w - 2 * m) / host::overlay::kLineChars;
  // No font is loaded yet, so lines are taken as twice the advance high. A panel of 594 x 1080 has
  // margins of 14 and gives 566 / 44 = 12 across and 1052 / 32 = 32 down, so 12.
  const int down = (panel.h - 2 * m) / (kTextRows * line_height_for(1));
  return std::max(kMinAdvance, std::min(across, down));
}

Rect map_square(const Rect &panel, const Glyphs &glyphs) {
  const int m = margin_of(panel);
  if (!glyphs.empty() && map_at_right(panel, glyphs.advance)) {
    const int left = panel.x + 2 * m + host::overlay::kLineChars * glyphs.advance;
    const int side = std::max(0, std::min(panel.h - 2 * m, panel.x + panel.w - m - left));
    // Centred in the width left over beside the text, and level with the first line.
    return Rect{left + (panel.x + panel.w - m - left - side) / 2, panel.y + m, side, side};
  }
  // Without glyphs no room is kept for text, and the map may use the whole panel inside its
  // margins.
  const int top = panel.y + m + (glyphs.empty() ? 0 : kTextRows * glyphs.line_height + m);
  const int side = std::max(0, std::min(panel.w - 2 * m, panel.y + panel.h - m - top));
  return Rect{panel.x + (panel.w - side) / 2, top, side, side};
}

void lay_over(const std::uint32_t *panel, int w, int h, std::uint32_t *under, int pitch, unsigned alpha) {
  // Panel rows are packed, `w` pixels each, while the rows under them are `pitch` apart.
  for (int y = 0; y < h; y++, panel += w, under += pitch)
    for (int x = 0; x < w; x++) under[x] = blended(under[x], panel[x], alpha);
}

void paint_panel(const Content &content, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels, int pitch) {
  Canvas canvas{pixels, pitch, panel};
  canvas.fill(panel, kPanelBackground);
  for (int i = 0; i < content.line_count && !glyphs.empty(); i++) paint_line(content, i, glyphs, panel, pixels, pitch);
  paint_map(canvas, content, glyphs, map_square(panel, glyphs));
}

PanelPainter::PanelPainter() : last_(std::make_unique<Content>()) {}

Rect PanelPainter::paint(const Content &content, const Glyphs &glyphs, const Rect &panel, std::uint32_t *pixels,
                         int pitch) {
  // The saved content says what the pixels hold only for the same panel and glyph measures. Glyphs
  // lost or gained change the count, which also forces a full paint.
  if (!valid_ || !(panel == panel_) || glyphs.advance != advance_ || glyphs.line_height != line_height_ ||
      glyphs.code_points.size() != glyph_count_) {
    paint_panel(content, glyphs, panel, pixels, pitch);
    *last_ = content;
    valid_ = true;
    panel_ = panel;
    advance_ = glyphs.advance;
    line_height_ = glyphs.line_height;
    glyph_count_ = glyphs.code_points.size();
    return panel;
  }
  // Starts as an empty range turned inside out, so the first painted() sets both ends and top <
  // bottom at the end means that something was painted.
  int top = panel.y + panel.h, bottom = panel.y;
  const auto painted = [&](const Rect &r) {
    if (r.h <= 0) return;
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y + r.h);
  };
  // Runs over all the rows the panel can hold and not just the current lines, so that rows whose
  // line has gone are cleared too.
  for (int i = 0; i < kTextRows && !glyphs.empty(); i++) {
    if (same_line(content, *last_, i)) continue;
    const Rect row = line_rect(panel, glyphs, i);
    // Text touches only the pixels its glyphs cover, so the old line has to be wiped first or it
    // would show through.
    Canvas{pixels, pitch, row}.fill(row, kPanelBackground);
    if (i < content.line_count) paint_line(content, i, glyphs, panel, pixels, pitch);
    painted(row);
  }
  if (!same_map(content, *last_)) {
    const Rect square = map_square(panel, glyphs);
    Canvas canvas{pixels, pitch, panel};
    paint_map(canvas, content, glyphs, square);
    // The same limit as in paint_map, which draws nothing in a smaller square.
    if (square.w >= 8 && square.h >= 8) painted(clipped(square, panel));
  }
  *last_ = content;
  return top < bottom ? Rect{panel.x, top, panel.w, bottom - top} : Rect{panel.x, panel.y, panel.w, 0};
}

}  // namespace window
