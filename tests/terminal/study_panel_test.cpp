// The study overlay in the terminal: where the panel goes, the map in half
// blocks, and the text rows as a model screen shows them.
#include "platform/terminal/study_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ega_palette.h"
#include "tests/terminal/screen_model.h"

namespace {

using host::overlay::Content;
using terminal::Layout;
using terminal::PanelLayout;

struct Rect {
  int left, top, width, height;
  bool inside(int cols, int rows) const { return left >= 0 && top >= 0 && left + width <= cols && top + height <= rows; }
  bool meets(const Rect &o) const {
    return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
  }
};
Rect rect(const Layout &l) { return {l.left, l.top, l.width, l.height}; }
Rect text_rect(const PanelLayout &p) { return {p.left, p.top, terminal::kPanelCols, terminal::kPanelTextRows}; }

TEST(PanelLayout, TakesTheArrangementWithTheLargerPicture) {
  struct Case {
    const char *name;
    int cols, rows;
    bool shown;
    Rect picture, text, map;
  };
  const Case cases[] = {
      {"80x24 beside", 80, 24, true, {0, 5, 35, 13}, {36, 0, 44, 17}, {36, 18, 12, 6}},
      {"200x60 beside", 200, 60, true, {0, 1, 155, 58}, {156, 0, 44, 17}, {156, 18, 44, 22}},
      {"60x40 below", 60, 40, true, {0, 0, 59, 22}, {0, 23, 44, 17}, {45, 23, 14, 7}},
      {"43x40 too narrow", 43, 40, false, {0, 12, 43, 16}, {}, {}},
      {"100x16 too low", 100, 16, false, {28, 0, 43, 16}, {}, {}},
  };
  for (const Case &c : cases) {
    const PanelLayout p = terminal::panel_layout(c.cols, c.rows);
    EXPECT_EQ(p.shown, c.shown) << c.name;
    const Rect picture = rect(p.picture);
    EXPECT_EQ(std::memcmp(&picture, &c.picture, sizeof picture), 0)
        << c.name << ": picture " << picture.left << "," << picture.top << " " << picture.width << "x" << picture.height;
    EXPECT_EQ(p.picture.cols, c.cols) << c.name;
    EXPECT_EQ(p.picture.rows, c.rows) << c.name;
    if (!c.shown) continue;
    const Rect text = text_rect(p), map = rect(p.map);
    EXPECT_EQ(std::memcmp(&text, &c.text, sizeof text), 0) << c.name << ": text at " << text.left << "," << text.top;
    EXPECT_EQ(std::memcmp(&map, &c.map, sizeof map), 0)
        << c.name << ": map " << map.left << "," << map.top << " " << map.width << "x" << map.height;
  }
}

// At any size: the picture, the text and the map on the screen, apart.
TEST(PanelLayout, NothingOverlapsOrLeavesTheScreen) {
  for (int cols = 1; cols <= 320; cols += 3)
    for (int rows = 1; rows <= 120; rows += 2) {
      const PanelLayout p = terminal::panel_layout(cols, rows);
      const Rect picture = rect(p.picture), text = text_rect(p), map = rect(p.map);
      ASSERT_TRUE(picture.inside(cols, rows)) << cols << "x" << rows;
      if (!p.shown) continue;
      ASSERT_TRUE(picture.width >= 16 && picture.height >= 6) << cols << "x" << rows;
      ASSERT_TRUE(text.inside(cols, rows) && !text.meets(picture)) << cols << "x" << rows;
      if (map.width == 0) continue;
      ASSERT_EQ(map.width, 2 * map.height) << cols << "x" << rows;
      ASSERT_TRUE(map.inside(cols, rows) && !map.meets(picture) && !map.meets(text)) << cols << "x" << rows;
    }
}

// A map of 10 x 5 cells, 10 x 10 pixels: which pixels are lit, and in
// which colour (0 for none).
struct MapPixels {
  std::uint8_t cells[50];
  int at(int x, int y) const {
    const std::uint8_t cell = cells[(y / 2) * 10 + x];
    return y % 2 == 0 ? terminal::cell_top(cell) : terminal::cell_bottom(cell);
  }
  int lit() const {
    int n = 0;
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 10; x++) n += at(x, y) != 0;
    return n;
  }
};

void add_shape(Content &c, std::uint8_t colour, bool closed, std::initializer_list<host::overlay::MapPoint> points) {
  host::overlay::Shape &s = c.shapes[c.shape_count++];
  s.colour = colour;
  s.closed = closed;
  for (host::overlay::MapPoint p : points) s.points[s.count++] = p;
}

TEST(PanelMap, LinesClippedToTheSquareAndClosedShapesJoined) {
  static Content c;
  // Across the whole map and beyond both sides, through pixel row 5.
  add_shape(c, 14, false, {{-1.0f, 0.55f}, {2.0f, 0.55f}});
  // Wholly off the map.
  add_shape(c, 12, false, {{1.5f, 1.5f}, {3.0f, 3.0f}});
  // Two edges of a corner; closed, the third is its diagonal.
  add_shape(c, 11, true, {{0.05f, 0.35f}, {0.05f, 0.05f}, {0.35f, 0.05f}});
  MapPixels map;
  terminal::draw_map(c, 10, 5, map.cells);
  for (int x = 0; x < 10; x++) EXPECT_EQ(map.at(x, 5), 14) << x;
  for (int x = 0; x <= 3; x++) EXPECT_EQ(map.at(x, 0), 11) << x;
  for (int y = 0; y <= 3; y++) EXPECT_EQ(map.at(0, y), 11) << y;
  EXPECT_EQ(map.at(1, 2), 11) << "the closing edge";
  EXPECT_EQ(map.lit(), 10 + 4 + 3 + 2) << "nothing else";

  c.shapes[2].closed = false;
  terminal::draw_map(c, 10, 5, map.cells);
  EXPECT_EQ(map.at(1, 2), 0) << "open: no closing edge";
}

// Columns `from` to `from + count` of a row of the model, which shows a
// character beyond ASCII as '?'.
std::string row_text(const screen_model::Screen &s, int row, int from, int count) {
  std::string text = s.text(row);
  text.resize(static_cast<std::size_t>(s.cols()), ' ');
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
}

// A screen of `cols` x `rows` filled with '#': what was there before.
screen_model::Screen filled(int cols, int rows) {
  screen_model::Screen s(cols, rows);
  std::string row(static_cast<std::size_t>(cols), '#');
  for (int r = 0; r < rows; r++) s.feed("\x1b[" + std::to_string(r + 1) + ";1H" + row);
  return s;
}

TEST(PanelText, RowsInTheirColoursPaddedAndCutToThePanel) {
  static Content c;
  c.line_count = 2;
  c.lines[0].colour = 14;
  std::strcpy(c.lines[0].text, "heading 0.200 rad (11.5\u00b0)");
  c.lines[1].colour = 7;
  std::strcpy(c.lines[1].text, std::string(60, 'x').c_str());
  c.label_count = 2;
  c.labels[0].colour = 11;
  std::strcpy(c.labels[0].text, "camera");
  c.labels[1].colour = 15;
  std::strcpy(c.labels[1].text, "panel");

  terminal::PanelText text(terminal::ColourMode::kAnsi16);
  text.place(30, 2);
  screen_model::Screen s = filled(80, 20);
  s.feed(text.frame(c));
  ASSERT_TRUE(s.unknown().empty()) << s.unknown()[0];
  EXPECT_EQ(row_text(s, 2, 30, 44), "heading 0.200 rad (11.5?)" + std::string(19, ' '));
  EXPECT_EQ(s.at(2, 30).fg, screen_model::indexed(terminal::ansi_colour(14)));
  EXPECT_EQ(row_text(s, 3, 30, 45), std::string(44, 'x') + "#") << "cut at the panel's edge";
  EXPECT_EQ(row_text(s, 4, 29, 46), "#" + std::string(44, ' ') + "#") << "an empty row is blanked";
  EXPECT_EQ(row_text(s, 18, 30, 17), "map: camera panel");
  EXPECT_EQ(s.at(18, 35).fg, screen_model::indexed(terminal::ansi_colour(11)));
  EXPECT_EQ(s.at(18, 42).fg, screen_model::indexed(terminal::ansi_colour(15)));
  // Every cell on black, the panel's own background: readable on a light
  // terminal as on a dark one.
  for (int row = 2; row <= 18; row++)
    for (int col = 30; col < 74; col++) ASSERT_EQ(s.at(row, col).bg, screen_model::indexed(0)) << row << "," << col;

  // Only the row that changed is written again, and nothing when none did.
  std::strcpy(c.lines[0].text, "heading 0.400 rad (22.9\u00b0)");
  const std::string again(text.frame(c));
  EXPECT_EQ(again.rfind("\x1b[3;31H", 0), 0u) << again;
  EXPECT_EQ(again.find('H', 7), std::string::npos) << again;
  s.feed(again);
  EXPECT_EQ(row_text(s, 2, 30, 25), "heading 0.400 rad (22.9?)");
  EXPECT_TRUE(text.frame(c).empty());

  // In true colour the same, in the EGA colours.
  terminal::PanelText exact(terminal::ColourMode::kTrueColour);
  exact.place(30, 2);
  screen_model::Screen t = filled(80, 20);
  t.feed(exact.frame(c));
  const std::uint8_t *yellow = ega::kPalette[14];
  EXPECT_EQ(t.at(2, 30).fg, screen_model::rgb(yellow[0], yellow[1], yellow[2]));
  for (int row = 2; row <= 18; row++)
    for (int col = 30; col < 74; col++) ASSERT_EQ(t.at(row, col).bg, screen_model::rgb(0, 0, 0)) << row << "," << col;
}

}  // namespace
