// The overlay panel painted again where its content changed: after any
// sequence of contents the pixels are those of a whole new paint, and only
// the changed rows are reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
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
  for (std::uint32_t cp : g.code_points)
    for (int y = 0; y < g.line_height; y++)
      for (int x = 0; x < g.advance; x++) {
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
  c.shapes[0] = {"panel", 9, true, 4, {{0.2f, 0.2f}, {0.8f, 0.25f}, {0.75f, 0.7f}, {0.1f, 0.6f}}};
  c.shapes[1] = {"view", 14, false, 3, {{0.5f, 0.5f}, {1.4f, -0.3f}, {-0.2f, 0.1f}}};
  c.label_count = 1;
  c.labels[0].colour = 10;
  c.labels[0].at = {0.4f, 0.45f};
  std::snprintf(c.labels[0].text, sizeof c.labels[0].text, "cursor");
  return c;
}

constexpr int kPitch = 400, kRows = 500;
const Rect kPanel{37, 5, 330, 480};
constexpr std::uint32_t kBeside = 0xFF123456;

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
  ASSERT_EQ(painter.paint(content, glyphs, kPanel, pixels.data(), kPitch), kPanel) << "the first paint is all";
  const Rect square = window::map_square(kPanel, glyphs);
  for (const Change &change : changes) {
    change.apply(content);
    const Rect painted = painter.paint(content, glyphs, kPanel, pixels.data(), kPitch);
    EXPECT_TRUE(pixels == whole_paint(content, glyphs, kPanel)) << change.name;
    EXPECT_EQ(painted.x, kPanel.x) << change.name;
    EXPECT_EQ(painted.w, kPanel.w) << change.name;
    if (change.rows == -1) {
      EXPECT_EQ(painted.y, square.y) << change.name;
      EXPECT_EQ(painted.h, square.h) << change.name;
    } else if (change.rows >= 0) {
      EXPECT_EQ(painted.h, change.rows) << change.name;
    } else {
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
  painter.forget();
  EXPECT_EQ(painter.paint(content, glyphs, kPanel, pixels.data(), kPitch), kPanel);
  std::vector<std::uint32_t> expected = whole_paint(content, glyphs, kPanel);
  for (int y = 0; y < kRows; y++)
    for (int x = 0; x < kPitch; x++)
      if (x >= kPanel.x && x < kPanel.x + kPanel.w && y >= kPanel.y && y < kPanel.y + kPanel.h)
        ASSERT_EQ(pixels[y * kPitch + x], expected[y * kPitch + x]) << x << "," << y;
      else
        ASSERT_EQ(pixels[y * kPitch + x], 0xFFFFFFFF) << "beside the panel " << x << "," << y;

  const Rect smaller{10, 20, 250, 400};
  std::vector<std::uint32_t> other(kPitch * kRows, kBeside);
  EXPECT_EQ(painter.paint(content, glyphs, smaller, other.data(), kPitch), smaller);
  EXPECT_TRUE(other == whole_paint(content, glyphs, smaller));
  const window::Glyphs none;
  EXPECT_EQ(painter.paint(content, none, smaller, other.data(), kPitch), smaller) << "the font gone";
  EXPECT_TRUE(other == whole_paint(content, none, smaller));
}

}  // namespace
