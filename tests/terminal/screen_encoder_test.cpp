// The bytes sent for a frame, checked by playing them on a model screen.
#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ega_palette.h"
#include "tests/terminal/screen_model.h"

namespace terminal {
void PrintTo(ColourMode mode, std::ostream *os) { *os << (mode == ColourMode::kAnsi16 ? "16 colours" : "24-bit colour"); }
}  // namespace terminal

namespace {

using screen_model::Colour;
using screen_model::Screen;
using terminal::ColourMode;
using terminal::Layout;
using terminal::ScreenEncoder;

TEST(AnsiColour, FollowsTheTerminalColourOrder) {
  // EGA index -> the terminal's: blue and red trade places, brown is yellow.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int ega = 0; ega < 16; ega++) EXPECT_EQ(terminal::ansi_colour(ega), expected[ega]) << ega;
}

TEST(ColourMode, TrueColourOnlyWhereTheTerminalSaysSo) {
  EXPECT_EQ(terminal::colour_mode_from("truecolor"), ColourMode::kTrueColour);
  EXPECT_EQ(terminal::colour_mode_from("24bit"), ColourMode::kTrueColour);
  EXPECT_EQ(terminal::colour_mode_from(nullptr), ColourMode::kAnsi16);
  EXPECT_EQ(terminal::colour_mode_from(""), ColourMode::kAnsi16);
  EXPECT_EQ(terminal::colour_mode_from("256"), ColourMode::kAnsi16);
}

Colour expected_colour(ColourMode mode, int ega) {
  if (mode == ColourMode::kAnsi16) return screen_model::indexed(terminal::ansi_colour(ega));
  const std::uint8_t *c = ega::kPalette[ega];
  return screen_model::rgb(c[0], c[1], c[2]);
}

// Plays frames on a model screen and compares every cell with the cells
// that were encoded.
class Encoded : public testing::TestWithParam<ColourMode> {
 protected:
  void start(int cols, int rows) {
    layout = terminal::fit_picture(cols, rows);
    screen = std::make_unique<Screen>(cols, rows);
    encoder.set_layout(layout);
    cells.assign(static_cast<std::size_t>(layout.width * layout.height), 0);
  }
  std::string_view play() {
    std::string_view bytes = encoder.frame(cells.data());
    screen->feed(bytes);
    return bytes;
  }
  void expect_screen_shows_cells() {
    ASSERT_TRUE(screen->unknown().empty()) << screen->unknown()[0];
    for (int r = 0; r < layout.height; r++)
      for (int c = 0; c < layout.width; c++) {
        std::uint8_t cell = cells[static_cast<std::size_t>(r * layout.width + c)];
        int row = layout.top + r, col = layout.left + c;
        ASSERT_EQ(screen->top(row, col), expected_colour(GetParam(), terminal::cell_top(cell)))
            << "row " << row << " col " << col << " shows " << screen_model::describe(screen->top(row, col));
        ASSERT_EQ(screen->bottom(row, col), expected_colour(GetParam(), terminal::cell_bottom(cell)))
            << "row " << row << " col " << col;
      }
  }

  ScreenEncoder encoder{GetParam()};
  Layout layout;
  std::unique_ptr<Screen> screen;
  std::vector<std::uint8_t> cells;
};

TEST_P(Encoded, FirstFrameDrawsEveryCellAndAStillFrameNothing) {
  start(30, 9);  // picture 24 x 9 from column 3
  for (std::size_t i = 0; i < cells.size(); i++) cells[i] = static_cast<std::uint8_t>(i * 37 % 256);
  play();
  expect_screen_shows_cells();
  EXPECT_EQ(play().size(), 0u);
}

TEST_P(Encoded, OnlyChangedCellsAreWritten) {
  start(30, 9);
  play();
  cells[5] = terminal::pack_cell(1, 2);
  std::string_view one = play();
  EXPECT_LE(one.size(), GetParam() == ColourMode::kAnsi16 ? 18u : 40u) << one;
  expect_screen_shows_cells();
  // A run of cells: the cursor moves once; the row after it, and one cell
  // at the far end.
  for (int c = 0; c < 10; c++) cells[static_cast<std::size_t>(2 * layout.width + c)] = terminal::pack_cell(15, 15);
  cells[static_cast<std::size_t>(3 * layout.width)] = terminal::pack_cell(6, 9);
  cells.back() = terminal::pack_cell(14, 0);
  std::string_view run = play();
  EXPECT_LT(run.size(), 120u);
  expect_screen_shows_cells();
}

// A picture as wide as the terminal: writing the last column leaves the
// cursor where terminals differ, so the next cell must be placed anew.
TEST_P(Encoded, RowsAsWideAsTheTerminalStayInPlace) {
  start(8, 3);
  ASSERT_EQ(layout.width, 8);
  play();
  for (std::size_t i = 0; i < cells.size(); i++) cells[i] = terminal::pack_cell(static_cast<std::uint8_t>(i % 16), 4);
  play();
  expect_screen_shows_cells();
}

TEST_P(Encoded, NewLayoutOrRedrawClearsAndDrawsAll) {
  start(30, 9);
  cells.assign(cells.size(), terminal::pack_cell(1, 1));
  play();
  encoder.redraw_all();
  screen = std::make_unique<Screen>(30, 9);  // what a terminal shows after someone else used it
  std::string_view again = play();
  EXPECT_EQ(again.substr(0, 8), "\x1b[0m\x1b[2J");
  expect_screen_shows_cells();
  EXPECT_EQ(screen->at(0, 0).bg, Colour{});  // outside the picture: the terminal's own background
}

// A region of the screen (the overlay's map): drawn in full without
// clearing what is around it, and still in place after someone else moved
// the cursor and changed the colours.
TEST_P(Encoded, ARegionDrawsOnlyItsCells) {
  screen = std::make_unique<Screen>(30, 9);
  for (int r = 0; r < 9; r++) screen->feed("\x1b[" + std::to_string(r + 1) + ";1H" + std::string(30, '#'));
  ScreenEncoder region(GetParam(), false);
  layout = Layout{30, 9, 10, 2, 6, 3};
  region.set_layout(layout);
  cells.assign(18, terminal::pack_cell(2, 4));
  screen->feed(region.frame(cells.data()));
  expect_screen_shows_cells();
  EXPECT_EQ(screen->at(2, 9).glyph, U'#');
  EXPECT_EQ(screen->at(5, 10).glyph, U'#');
  screen->feed("\x1b[1;1H\x1b[31;45mzz");
  cells[7] = terminal::pack_cell(14, 2);
  region.forget_cursor();
  screen->feed(region.frame(cells.data()));
  expect_screen_shows_cells();
  EXPECT_EQ(screen->at(0, 2).glyph, U'#');
}

INSTANTIATE_TEST_SUITE_P(Modes, Encoded, testing::Values(ColourMode::kAnsi16, ColourMode::kTrueColour),
                         [](const auto &info) { return info.param == ColourMode::kAnsi16 ? "Ansi16" : "TrueColour"; });

}  // namespace
