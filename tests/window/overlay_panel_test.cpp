// The overlay panel painted again where its content changed: after any
// sequence of contents the pixels are those of a whole new paint, and only
// the changed rows are reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/overlay_panel.h"

namespace {

using host::overlay::Content;
using window::Rect;

// A font of our own: every glyph's coverage a pattern of its code point, with
// gaps, partial and full coverage.
window::Glyphs test_glyphs() {
  window::Glyphs g;
  g.advance = 7;
  g.line_height = 11;
  g.code_points = window::overlay_code_points();
  // Coverage is stored glyph by glyph in code_points order, each glyph row by row, so every code
  // point adds 7 * 11 = 77 bytes.
  for (std::uint32_t cp : g.code_points)
    for (int y = 0; y < g.line_height; y++)
      for (int x = 0; x < g.advance; x++) {
        // For 'A' (65) the top row starts 2405 % 300 = 5, then 96, 187 and 278, which become
        // coverage 255, 96, 187 and 0: full, two partial and a gap.
        const unsigned v = (cp * 37 + static_cast<unsigned>(x) * 91 + static_cast<unsigned>(y) * 53) % 300;
        g.coverage.push_back(cp == ' ' || v >= 256 ? 0 : static_cast<std::uint8_t>(v < 40 ? 255 : v));
      }
  return g;
}

void set_line(Content &c, int i, const char *text, std::uint8_t colour = 7) {
  c.lines[i].colour = colour;
  std::snprintf(c.lines[i].text, sizeof c.lines[i].text, "%s", text);
  if (c.line_count <= i) c.line_count = i + 1;
}

Content sample() {
  Content c;
  set_line(c, 0, "frame 120  pace 70/s  running", 15);
  set_line(c, 1, "speed 1.5  heading 12\xC2\xB0");
  set_line(c, 2, "keys waiting: 0x4800 0x4B00");
  set_line(c, 3, "camera 0.25 rad, distance -40");
  c.shape_count = 2;
  // The first shape stays within 0 to 1 on both axes; the second has points at 1.4, -0.3 and -0.2,
  // so its outline runs past the map's edges.
  c.shapes[0] = {"panel", 9, true, 4, {{0.2f, 0.2f}, {0.8f, 0.25f}, {0.75f, 0.7f}, {0.1f, 0.6f}}};
  c.shapes[1] = {"view", 14, false, 3, {{0.5f, 0.5f}, {1.4f, -0.3f}, {-0.2f, 0.1f}}};
  c.label_count = 1;
  c.labels[0].colour = 10;
  c.labels[0].at = {0.4f, 0.45f};
  std::snprintf(c.labels[0].text, sizeof c.labels[0].text, "cursor");
  return c;
}

constexpr int kPitch = 400, kRows = 500;
// The panel covers columns 37 to 366 and rows 5 to 484 of the 400 x 500 surface, leaving a margin
// on all four sides where a stray write would show.
const Rect kPanel{37, 5, 330, 480};
constexpr std::uint32_t kBeside = 0xFF123456;

// The reference for the painter's results: paint_panel on a fresh surface, with no earlier content
// to build on.
std::vector<std::uint32_t> whole_paint(const Content &c, const window::Glyphs &g, const Rect &panel) {
  std::vector<std::uint32_t> pixels(kPitch * kRows, kBeside);
  window::paint_panel(c, g, panel, pixels.data(), kPitch);
  return pixels;
}

struct Change {
  const char *name;
  std::function<void(Content &)> apply;
  int rows;  // the height reported: -1 the map's, -2 any
};

// The changes add up: each is applied to the content the previous one left, and the painter
// repaints the same surface throughout. Order therefore matters: "lines gone" starts from the six
// lines that "a line added below" made, and "again nothing" shows that the painter settles after
// the map changes.
TEST(OverlayPanel, RepaintedWhereItChangedItIsAWholePaint) {
  const window::Glyphs glyphs = test_glyphs();
  const int line = glyphs.line_height;
  const Change changes[] = {
      {"nothing", [](Content &) {}, 0},
      {"one line's text", [](Content &c) { set_line(c, 0, "frame 121  pace 70/s  running", 15); }, line},
      {"one line's colour", [](Content &c) { c.lines[2].colour = 12; }, line},
      {"a line shorter", [](Content &c) { set_line(c, 1, "speed 2"); }, line},
      {"a line added below", [](Content &c) { set_line(c, 5, "lost keys 3"); }, -2},
      {"lines gone", [](Content &c) { c.line_count = 2; }, -2},
      {"a shape moved", [](Content &c) { c.shapes[0].points[2].x = 0.6f; }, -1},
      {"a label renamed", [](Content &c) { std::snprintf(c.labels[0].text, 8, "camera"); }, -1},
      {"a shape gone", [](Content &c) { c.shape_count = 1; }, -1},
      {"again nothing", [](Content &) {}, 0},
  };
  window::PanelPainter painter;
  std::vector<std::uint32_t> pixels(kPitch * kRows, kBeside);
  Content content = sample();
  // With nothing remembered yet, the painter has to report the whole panel; the loop below relies
  // on this paint as its starting picture.
  ASSERT_EQ(painter.paint(content, glyphs, kPanel, pixels.data(), kPitch), kPanel) << "the first paint is all";
  const Rect square = window::map_square(kPanel, glyphs);
  for (const Change &change : changes) {
    change.apply(content);
    const Rect painted = painter.paint(content, glyphs, kPanel, pixels.data(), kPitch);
    // Comparing the whole surface catches both a changed pixel that was not repainted and a write
    // beside the panel that the reference lacks.
    EXPECT_TRUE(pixels == whole_paint(content, glyphs, kPanel)) << change.name;
    // The reported rectangle spans the panel's full width even when nothing changed and its height
    // is 0.
    EXPECT_EQ(painted.x, kPanel.x) << change.name;
    EXPECT_EQ(painted.w, kPanel.w) << change.name;
    if (change.rows == -1) {
      EXPECT_EQ(painted.y, square.y) << change.name;
      EXPECT_EQ(painted.h, square.h) << change.name;
    } else if (change.rows >= 0) {
      EXPECT_EQ(painted.h, change.rows) << change.name;
    } else {
      // Adding or removing lines may touch several rows, so only bounds are checked: something was
      // painted, and it ended above the map.
      EXPECT_GT(painted.h, 0) << change.name;
      EXPECT_LT(painted.y + painted.h, square.y) << change.name << ": the text alone";
    }
  }
}

TEST(OverlayPanel, PaintsAllAfterForgettingOrOnAnotherPanel) {
  const window::Glyphs glyphs = test_glyphs();
  const Content content = sample();
  window::PanelPainter painter;
  std::vector<std::uint32_t> pixels(kPitch * kRows, kBeside);
  painter.paint(content, glyphs, kPanel, pixels.data(), kPitch);
  std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFF);  // a new surface
  // The content is unchanged since the first paint, so without forgetting, the painter would
  // report nothing and leave the new surface white.
  painter.forget();
  EXPECT_EQ(painter.paint(content, glyphs, kPanel, pixels.data(), kPitch), kPanel);
  // The reference has kBeside around the panel while this surface was filled with white, so the
  // two are compared inside the panel only; outside, the white must survive.
  std::vector<std::uint32_t> expected = whole_paint(content, glyphs, kPanel);
  for (int y = 0; y < kRows; y++)
    for (int x = 0; x < kPitch; x++)
      if (x >= kPanel.x && x < kPanel.x + kPanel.w && y >= kPanel.y && y < kPanel.y + kPanel.h)
        ASSERT_EQ(pixels[y * kPitch + x], expected[y * kPitch + x]) << x << "," << y;
      else
        ASSERT_EQ(pixels[y * kPitch + x], 0xFFFFFFFF) << "beside the panel " << x << "," << y;

  const Rect smaller{10, 20, 250, 400};
  std::vector<std::uint32_t> other(kPitch * kRows, kBeside);
  // No forget() here: a different panel rectangle must be enough to make the painter start over on
  // the new surface.
  EXPECT_EQ(painter.paint(content, glyphs, smaller, other.data(), kPitch), smaller);
  EXPECT_TRUE(other == whole_paint(content, glyphs, smaller));
  const window::Glyphs none;
  // Only the font differs from the previous paint. The surface still shows the old text, so it
  // matches the reference only if all of it is painted over.
  EXPECT_EQ(painter.paint(content, none, smaller, other.data(), kPitch), smaller) << "the font gone";
  EXPECT_TRUE(other == whole_paint(content, none, smaller));
}

// At every window size the panel's text cells are at least 8 pixels wide and
// its lines whole across; beside or below, whichever leaves the larger
// picture, the picture keeping at least half the window's width or height;
// only where neither has room does the panel lie over the picture.
TEST(OverlayLayout, LegibleAtEverySize) {
  struct Case {
    int w, h;
    window::Placement placement;
  };
  using window::Placement;
  const Case cases[] = {
      {1012, 480, Placement::beside},  {1808, 960, Placement::beside}, {1280, 960, Placement::below},
      {1280, 679, Placement::beside},  {1920, 1080, Placement::beside}, {1366, 768, Placement::beside},
      {1280, 1024, Placement::below},  {640, 480, Placement::over},    {600, 300, Placement::over},
      {900, 250, Placement::beside},   {320, 240, Placement::over},    {800, 600, Placement::below},
  };
  for (const Case &c : cases) {
    const std::string name = std::to_string(c.w) + " x " + std::to_string(c.h);
    const window::Split s = window::split(c.w, c.h, true);
    EXPECT_EQ(s.placement, c.placement) << name;
    const int advance = window::text_advance(s.panel);
    EXPECT_GE(advance, window::kMinAdvance) << name;
    const Rect &p = s.panel, &pic = s.picture;
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= c.w && p.y + p.h <= c.h) << name;
    // Windows narrower than panel_width(0) are excused from showing whole lines, but the minimum
    // advance checked above still holds for them.
    if (c.w >= window::panel_width(0)) {
      EXPECT_LE(host::overlay::kLineChars * advance, p.w) << name << ": lines whole";
    }
    EXPECT_LE(pic.x + pic.w, c.placement == Placement::beside ? p.x : c.w) << name;
    EXPECT_LE(pic.y + pic.h, c.placement == Placement::below ? p.y : c.h) << name;
    // In a 1280 pixel wide window, for example, a panel beside the picture may take at most 640.
    if (c.placement == Placement::beside) { EXPECT_GE(2 * (c.w - p.w), c.w) << name; }
    if (c.placement == Placement::below) { EXPECT_GE(2 * (c.h - p.h), c.h) << name; }
    if (c.placement == Placement::over) {
      EXPECT_EQ(pic, window::picture_rect(c.w, c.h)) << name << ": the whole picture";
    }
    // The other placement, where it fits, leaves no larger picture.
    const int pw = window::panel_width(c.h), ph = window::panel_height_below();
    // A placement that would leave the picture less than half the window counts as 0, so it can't
    // win the comparison. The case of the panel lying over the picture is left out because its
    // picture has the whole window and matches neither candidate.
    const int beside = 2 * pw <= c.w ? window::picture_rect(c.w - pw, c.h).w : 0;
    const int below = 2 * ph <= c.h ? window::picture_rect(c.w, c.h - ph).w : 0;
    if (c.placement != Placement::over) { EXPECT_EQ(pic.w, std::max(beside, below)) << name; }
  }
  // The same window size gives a panel below when one is asked for, so here the last argument
  // alone removes it.
  EXPECT_EQ(window::split(1280, 960, false).placement, Placement::none);
}

// A label near the map's edge is moved in, never cut: it leaves as much ink
// as the same label in the middle.
TEST(OverlayPanel, EveryMapLabelIsWhole) {
  const window::Glyphs glyphs = test_glyphs();
  const Rect square = window::map_square(kPanel, glyphs);
  auto label_ink = [&](float x, float y) {
    Content c;
    c.label_count = 1;
    c.labels[0].colour = 10;
    c.labels[0].at = {x, y};
    std::snprintf(c.labels[0].text, sizeof c.labels[0].text, "boxes");
    std::vector<std::uint32_t> pixels = whole_paint(c, glyphs, kPanel);
    int ink = 0;
    // Ink is every pixel of the map square that isn't opaque black. Anything the map draws besides
    // the label would count too, so totals are only compared between maps that differ in the
    // label's position.
    for (int py = square.y; py < square.y + square.h; py++)
      for (int px = square.x; px < square.x + square.w; px++) ink += pixels[py * kPitch + px] != 0xFF000000;
    return ink;
  };
  const int whole = label_ink(0.3f, 0.5f);
  // Without this, labels that painted nothing at all would compare equal and pass.
  ASSERT_GT(whole, 0);
  for (const auto &[x, y] : {std::pair{0.97f, 0.5f}, std::pair{0.5f, 0.99f}, std::pair{0.99f, 0.01f}, std::pair{0.0f, 0.0f}})
    EXPECT_EQ(label_ink(x, y), whole) << x << ", " << y;
}

// Below the picture, the text keeps to the panel's left and the map to its
// right: repainting a line never touches the map.
TEST(OverlayPanel, BelowThePictureTheMapStandsBesideTheText) {
  const window::Glyphs glyphs = test_glyphs();
  const Rect wide{0, 0, 1000, 190};
  const Rect square = window::map_square(wide, glyphs);
  // The map begins right of the longest possible line, kLineChars cells of 7 pixels, so text can't
  // run into it.
  EXPECT_GE(square.x, host::overlay::kLineChars * glyphs.advance);
  EXPECT_GE(square.h, wide.h / 2);
  EXPECT_LE(square.x + square.w, wide.w);
  std::vector<std::uint32_t> pixels(1000 * 200, kBeside);
  window::PanelPainter painter;
  Content content = sample();
  painter.paint(content, glyphs, wide, pixels.data(), 1000);
  // This line's rows may also cross the map, which now stands beside the text. A repaint that
  // cleared them across the full panel width without redrawing the map would differ from the whole
  // paint below.
  set_line(content, 0, "frame 121  pace 70/s  running", 15);
  painter.paint(content, glyphs, wide, pixels.data(), 1000);
  std::vector<std::uint32_t> whole(1000 * 200, kBeside);
  window::paint_panel(content, glyphs, wide, whole.data(), 1000);
  EXPECT_TRUE(pixels == whole);
}

}  // namespace
