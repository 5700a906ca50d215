// The built program in a tmux pane, as a user meets it on a terminal: the
// picture, the keys, and the terminal given back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/lone_program.h"
#include "tests/terminal/screen_model.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using screen_model::Colour;
using screen_model::Screen;
using tmux_pane::Pane;

const Colour kAnsiBlack = screen_model::indexed(0), kAnsiBlue = screen_model::indexed(4),
             kAnsiGreen = screen_model::indexed(2), kAnsiWhite = screen_model::indexed(15);

// On 80 x 24 cells the picture is 64 x 24 from column 8; the horizon (page
// row 205) is the upper half of row 14. At the start the panel shows its
// back, blue inside a green outline, on columns 56 to 66, rows 13 to 16.
constexpr int kLeft = 8, kRight = 71, kHorizonRow = 14;

bool horizon_shown(const Screen &s) { return s.top(kHorizonRow, kLeft) == kAnsiBlue; }

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TerminalPane : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/egascene-pane-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file(const std::string &name) const { return dir_ + "/" + name; }

  // What a run before noted of its program and of the terminal after it.
  void forget_last_run() {
    std::filesystem::remove(file("pid"));
    std::filesystem::remove(file("after"));
  }

  // Starts the program from the build directory, where its driver file lies,
  // noting its process id and the terminal settings before and after.
  void start(Pane &pane, const std::string &settings = "EGASCENE_DISPLAY=terminal", const std::string &redirect = "",
             const std::string &cwd = EGASCENE_BUILD_DIR, const std::string &program = EGASCENE_BINARY) {
    forget_last_run();
    pane.run("ulimit -c 0; cd " + cwd + "; stty -g > " + file("before") + "; " + settings + " sh -c 'echo $$ > " +
             file("pid") + "; exec \"$0\"' " + program + redirect + "; echo status=$?; stty -g > " +
             file("after"));
  }

  // Starts the program on the terminal; false when no picture comes.
  bool start_drawing(Pane &pane) {
    start(pane);
    return pane.wait_for(horizon_shown);
  }

  pid_t program_pid() {
    std::string text;
    for (int i = 0; i < 500 && (text = read_text(file("pid"))).empty(); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return static_cast<pid_t>(std::atoi(text.c_str()));
  }

  // Waits for the program's end: the screen then, and in `row` that of its
  // status line (-1: it did not end).
  static Screen ended(Pane &pane, int *row) {
    pane.wait_for([](const Screen &s) { return tmux_pane::status_line(s) >= 0; });
    Screen s = pane.capture();
    *row = tmux_pane::status_line(s);
    return s;
  }

  // After the program: its status line, then the prompt on a screen in plain
  // colours with the cursor shown, and the terminal settings as before.
  void expect_shell_back(Pane &pane, const std::string &status_line) {
    int row;
    ended(pane, &row);
    ASSERT_GE(row, 0) << "the program did not end";
    ASSERT_TRUE(pane.wait_for([](const Screen &s) {
      int row = tmux_pane::status_line(s);
      return row + 1 < s.rows() && s.text(row + 1) == Pane::kPrompt;
    })) << "no prompt after the program";
    Screen s = pane.capture();
    row = tmux_pane::status_line(s);
    EXPECT_EQ(s.text(row), status_line);
    EXPECT_EQ(pane.query("#{alternate_on} #{cursor_flag}"), "0 1") << "main screen and cursor back";
    EXPECT_EQ(s.at(row + 1, 0).fg, Colour{});
    EXPECT_EQ(s.at(row + 1, 0).bg, Colour{});
    for (int r = 0; r < s.rows(); r++)
      for (int c = 0; c < s.cols(); c++)
        ASSERT_LT(s.at(r, c).glyph, 0x80u) << "picture left at " << r << "," << c << ": " << s.text(r);
    ASSERT_TRUE(pane.wait_for([&](const Screen &) { return !read_text(file("after")).empty(); }));
    EXPECT_EQ(read_text(file("after")), read_text(file("before"))) << "terminal settings restored";
  }

  void end_with_escape(Pane &pane) {
    pane.keys({"Escape"});
    expect_shell_back(pane, "status=0");
  }

  std::string dir_;
};

TEST_F(TerminalPane, DetectedWhereNoWindowCanOpenAndDrawsHorizonAndPanel) {
  Pane pane(80, 24, dir_);
  start(pane, "");  // detection: no window system in this environment
  ASSERT_TRUE(pane.wait_for(horizon_shown)) << "no picture";
  Screen s = pane.capture();
  for (int col = kLeft; col <= 55; col++) {
    ASSERT_EQ(s.top(kHorizonRow, col), kAnsiBlue) << col;
    ASSERT_EQ(s.bottom(kHorizonRow, col), kAnsiBlack) << col;
  }
  for (int col = kLeft; col <= kRight; col++) ASSERT_EQ(s.top(5, col), kAnsiBlack) << col;
  for (int row = 0; row < 24; row++) {
    ASSERT_EQ(s.at(row, kLeft - 1).bg, Colour{}) << "left of the picture, row " << row;
    ASSERT_EQ(s.at(row, kRight + 1).bg, Colour{}) << "right of the picture, row " << row;
  }
  // The panel: blue inside, green outline around.
  for (int col = 57; col <= 65; col++) {
    EXPECT_EQ(s.top(14, col), kAnsiBlue) << col;
    EXPECT_EQ(s.bottom(15, col), kAnsiBlue) << col;
    EXPECT_EQ(s.bottom(13, col), kAnsiGreen) << col;
  }
  for (int row : {14, 15}) {
    EXPECT_EQ(s.top(row, 56), kAnsiGreen) << row;
    EXPECT_EQ(s.top(row, 66), kAnsiGreen) << row;
  }
  end_with_escape(pane);
}

TEST_F(TerminalPane, ExactColoursWhereTheTerminalHasThem) {
  Pane pane(80, 24, dir_, {"COLORTERM=truecolor"});
  start(pane);
  const Colour blue = screen_model::rgb(0, 0, 0xAA), green = screen_model::rgb(0, 0xAA, 0);
  ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return s.top(kHorizonRow, kLeft) == blue; }))
      << screen_model::describe(pane.capture().top(kHorizonRow, kLeft));
  Screen s = pane.capture();
  EXPECT_EQ(s.bottom(kHorizonRow, kLeft), screen_model::rgb(0, 0, 0));
  EXPECT_EQ(s.bottom(15, 60), blue);
  EXPECT_EQ(s.top(14, 56), green);
  end_with_escape(pane);
}

TEST_F(TerminalPane, F1AndAnArrowChangeThePicture) {
  Pane pane(80, 24, dir_);
  ASSERT_TRUE(start_drawing(pane));
  auto cells = [](const Screen &s) {
    std::string text;
    for (int r = 0; r < s.rows(); r++)
      for (int c = 0; c < s.cols(); c++) text += screen_model::describe(s.top(r, c)) + screen_model::describe(s.bottom(r, c));
    return text;
  };
  // The picture once two captures in a row agree: every frame it was given drawn.
  auto settled = [&] {
    std::string last, now;
    EXPECT_TRUE(pane.wait_for([&](const Screen &s) {
      now = cells(s);
      const bool same = now == last;
      last = now;
      return same;
    })) << "the picture never settled";
    return now;
  };
  std::string still = settled();
  pane.keys({"F1"});  // orbit: the scene swings round the cursor
  ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return cells(s) != still; })) << "F1 changed nothing";
  std::string orbited = settled();
  pane.keys({"Left"});  // the cursor box turns
  ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return cells(s) != orbited; })) << "Left changed nothing";
  // Seventeen more orbit steps bring the camera round to the panel's white
  // front, at the lower left. The keyboard buffer holds 15: send in groups,
  // each once the picture has taken the one before.
  for (int group = 0; group < 4; group++) {
    const std::string before = settled();
    std::vector<std::string> f1(group < 3 ? 5 : 2, "F1");
    pane.keys(f1);
    ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return cells(s) != before; })) << "group " << group;
  }
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return s.bottom(20, 10) == kAnsiWhite; }))
      << screen_model::describe(pane.capture().bottom(20, 10));
  Screen s = pane.capture();
  for (int row = 15; row <= 23; row++)
    for (int col = kLeft; col <= 16; col++) {
      EXPECT_EQ(s.top(row, col), kAnsiWhite) << row << "," << col;
      EXPECT_EQ(s.bottom(row, col), kAnsiWhite) << row << "," << col;
    }
  EXPECT_EQ(s.top(20, 17), kAnsiGreen);
  end_with_escape(pane);
}

TEST_F(TerminalPane, RedrawnAtTheNewSizeWhenTheTerminalIsResized) {
  Pane pane(80, 24, dir_);
  ASSERT_TRUE(start_drawing(pane));
  // 120 x 40 cells: a 107 x 40 picture from column 6; the horizon is the
  // lower half of row 23.
  pane.resize(120, 40);
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return s.bottom(23, 6) == kAnsiBlue && s.bottom(23, 112) == kAnsiBlue; }))
      << screen_model::describe(pane.capture().bottom(23, 6));
  Screen s = pane.capture();
  EXPECT_EQ(s.top(kHorizonRow, 20), kAnsiBlack);
  EXPECT_EQ(s.at(23, 5).bg, Colour{});
  EXPECT_EQ(s.at(23, 113).bg, Colour{});
  end_with_escape(pane);
}

// Ctrl-C typed, or SIGTERM from outside: the program's own clean end.
TEST_F(TerminalPane, CtrlCAndSigtermEndCleanly) {
  for (const std::string stop : {"C-c", "SIGTERM"}) {
    Pane pane(80, 24, dir_);
    ASSERT_TRUE(start_drawing(pane)) << stop;
    if (stop == "SIGTERM") {
      ASSERT_EQ(kill(program_pid(), SIGTERM), 0);
    } else {
      pane.keys({stop});
    }
    expect_shell_back(pane, "status=0");
  }
}

// A crash still gives the terminal back before the program dies of it.
TEST_F(TerminalPane, CrashSignalGivesTheTerminalBack) {
  for (int sig : {SIGSEGV, SIGQUIT}) {
    Pane pane(80, 24, dir_);
    ASSERT_TRUE(start_drawing(pane)) << "signal " << sig;
    ASSERT_EQ(kill(program_pid(), sig), 0);
    int row;
    Screen s = ended(pane, &row);
    ASSERT_GE(row, 0) << "signal " << sig;
    std::string status = s.text(row);
    EXPECT_NE(status, "status=0") << "signal " << sig;
    expect_shell_back(pane, status);
  }
}

// Stopped from outside and brought back with the shell's fg: the picture
// comes back on the alternate screen, and Esc still ends the program
// cleanly. SIGSTOP cannot be caught, so this shell (which keeps the modes it
// finds) meets a raw terminal: it waits for a line, and fg ends with Ctrl-J.
TEST_F(TerminalPane, StoppedAndBroughtBackByTheShellsFg) {
  for (int sig : {SIGSTOP, SIGTSTP}) {
    Pane pane(80, 24, dir_);
    forget_last_run();
    pane.run(std::string("cd ") + EGASCENE_BUILD_DIR + "; stty -g > " + file("before"));
    pane.run("EGASCENE_DISPLAY=terminal sh -c 'echo $$ > " + file("pid") + "; exec \"$0\"' " + EGASCENE_BINARY);
    ASSERT_TRUE(pane.wait_for(horizon_shown)) << "signal " << sig;
    ASSERT_EQ(kill(program_pid(), sig), 0);
    auto stopped_shown = [](const Screen &s) {
      for (int row = 0; row < s.rows(); row++)
        if (s.text(row).find("Stopped") != std::string::npos) return true;
      return false;
    };
    ASSERT_TRUE(pane.wait_for(stopped_shown)) << "signal " << sig << ": the shell did not see the program stop";
    pane.keys({"fg", "C-j"});
    // Drawn afresh: the shell's lines are gone from the picture's screen.
    EXPECT_TRUE(pane.wait_for([&](const Screen &s) {
      return horizon_shown(s) && !stopped_shown(s) && pane.query("#{alternate_on} #{cursor_flag}") == "1 0";
    })) << "signal " << sig << ": the picture did not come back";
    pane.keys({"Escape"});
    ASSERT_TRUE(pane.wait_for([&](const Screen &) { return pane.query("#{alternate_on}") == "0"; }))
        << "signal " << sig << ": Esc did not end the program";
    pane.run("echo status=$?; stty -g > " + file("after"));
    expect_shell_back(pane, "status=0");
  }
}

// Without a terminal on both sides, or on a terminal that cannot show the
// picture, there is no adapter, as before.
TEST_F(TerminalPane, WithoutAnInteractiveTerminalTheStartFails) {
  const struct {
    const char *settings, *redirect;
  } cases[] = {{"", " < /dev/null"}, {"TERM=dumb", ""}, {"EGASCENE_DISPLAY=terminal TERM=", ""}};
  for (const auto &c : cases) {
    Pane pane(80, 24, dir_);
    start(pane, c.settings, c.redirect);
    int row;
    Screen s = ended(pane, &row);
    ASSERT_GE(row, 1) << c.settings << c.redirect;
    EXPECT_EQ(s.text(row - 1), "Graphics Error:Graphics hardware not detected") << c.settings << c.redirect;
    expect_shell_back(pane, "status=1");
  }
}

// The driver file is checked after the terminal was found: the error line
// meets the terminal exactly as it was.
TEST_F(TerminalPane, StartUpErrorMeetsAnUntouchedTerminal) {
  Pane pane(240, 24, dir_);  // wide enough for the line saying where the driver file was looked for
  LoneProgram program(EGASCENE_BINARY);
  start(pane, "EGASCENE_DISPLAY=terminal", "", dir_, program.path());
  int row;
  Screen s = ended(pane, &row);
  ASSERT_GE(row, 3);
  EXPECT_EQ(s.text(row - 1), "Graphics Error:Device driver file not found (EGAVGA.BGI)");
  std::string looked = program.none_found_line(dir_);
  EXPECT_EQ(s.text(row - 2) + "\n", looked);
  std::string command_end = s.text(row - 3);  // the command line, wrapped
  EXPECT_EQ(command_end.substr(command_end.size() - 6), "/after") << command_end;
  expect_shell_back(pane, "status=1");
}

// The study tools on F11 and F12. With the overlay (Shift+F11) on 80 x 24
// cells, the picture is 35 x 13 cells at the left, from row 5, and the
// overlay's text is at the right from column 36.
constexpr int kPanelLeft = 36;

std::string panel_text(const Screen &s) {
  std::string text;
  for (int r = 0; r < s.rows(); r++) {
    const std::string row = s.text(r);
    text += (row.size() > kPanelLeft ? row.substr(kPanelLeft) : "") + "\n";
  }
  return text;
}
bool panel_says(const Screen &s, const std::string &text) { return panel_text(s).find(text) != std::string::npos; }
// The frame the overlay names, -1 when it names none.
long shown_frame(const Screen &s) {
  const std::string text = panel_text(s);
  const std::size_t at = text.find("frame ");
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 6);
}
// The picture's cells with the overlay shown.
std::string small_picture(const Screen &s) {
  std::string cells;
  for (int r = 5; r < 18; r++)
    for (int c = 0; c < 35; c++) cells += screen_model::describe(s.top(r, c)) + screen_model::describe(s.bottom(r, c));
  return cells;
}

TEST_F(TerminalPane, F11PausesAndTheKeyThatEndsThePauseIsSwallowed) {
  Pane pane(80, 24, dir_);
  ASSERT_TRUE(start_drawing(pane));
  pane.keys({"S-F11"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "running"); })) << panel_text(pane.capture());
  const std::string still = small_picture(pane.capture());
  pane.keys({"F11"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "paused: next key resumes"); }));
  const long held = shown_frame(pane.capture());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screen s = pane.capture();
  EXPECT_EQ(shown_frame(s), held) << "frames went on while paused";
  pane.keys({"F1"});  // ends the pause, swallowed: no orbit
  ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return panel_says(s, "running") && shown_frame(s) > held + 5; }));
  s = pane.capture();
  EXPECT_TRUE(panel_says(s, "last taken none yet, lost 0")) << panel_text(s);
  EXPECT_EQ(small_picture(s), still);
  pane.keys({"F1"});
  EXPECT_TRUE(pane.wait_for([&](const Screen &s) { return small_picture(s) != still && panel_says(s, "last taken 3B00"); }))
      << panel_text(pane.capture());
  end_with_escape(pane);
}

TEST_F(TerminalPane, F12StepsOneFrameAndKeysTypedMeanwhileWaitForIt) {
  Pane pane(80, 24, dir_);
  ASSERT_TRUE(start_drawing(pane));
  pane.keys({"S-F11", "F12"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "stepping"); })) << panel_text(pane.capture());
  const long held = shown_frame(pane.capture());
  pane.keys({"F1"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "buffer 1 of 15 waiting"); }));
  EXPECT_TRUE(panel_says(pane.capture(), " 3B00"));
  // Each step, by F12 or Alt+F12, shows exactly one frame more.
  long expected = held;
  for (const char *step : {"F12", "M-F12"}) {
    pane.keys({step});
    expected++;
    ASSERT_TRUE(pane.wait_for([&](const Screen &s) { return shown_frame(s) == expected; })) << step;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(shown_frame(pane.capture()), expected) << step;
  }
  EXPECT_TRUE(panel_says(pane.capture(), "last taken 3B00")) << panel_text(pane.capture());
  // The pace keys work while held; Alt+F11 goes back to running, pauses
  // again, and even Esc, ending the pause, is swallowed.
  pane.keys({"C-F11"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "pace 35 frames/s"); }));
  pane.keys({"C-F12", "C-F12"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "pace 140 frames/s"); }));
  pane.keys({"M-F11"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "running"); }));
  pane.keys({"M-F11"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "paused"); }));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return panel_says(s, "running"); }));
  EXPECT_EQ(pane.query("#{alternate_on}"), "1") << "Esc ended the program";
  end_with_escape(pane);
}

}  // namespace
