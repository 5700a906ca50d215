// Faults around the terminal back-end on a terminal of the test's own: sizes
// changing at random moments (zero and one cell among them), a terminal that
// reports no size at all, stop signals at random moments, the terminal
// closing under the program. It never crashes or hangs, and whenever it ends
// the terminal is as it was found: same modes, the alternate screen left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/harness.h"
#include "tests/reliability/child.h"
#include "tests/reliability/pty_child.h"

namespace {

using reliability::environment;
using reliability::Outcome;
using reliability::PtyChild;

const std::string kGood = harness::read_file(EGASCENE_DRIVER_FILE);
const std::string kEnterScreen = "\x1b[?1049h";
const std::string kLeaveScreen = "\x1b[?1049l";

void sleep_ms(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

struct OnTerminal {
  harness::TempDir dir;
  std::unique_ptr<PtyChild> program;
  OnTerminal(int cols, int rows, const std::string &fps = "70") {
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    program = std::make_unique<PtyChild>(
        std::vector<std::string>{EGASCENE_BINARY}, dir.path(),
        environment({"EGASCENE_DISPLAY=terminal", "TERM=xterm-256color", "EGASCENE_FPS=" + fps}), cols, rows);
  }
};

// The terminal was given back: the program's last word to it leaves the
// alternate screen, and its modes are those it found.
void expect_given_back(PtyChild &program, const Outcome &o, const std::string &what) {
  EXPECT_FALSE(o.timed_out) << what;
  EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal;
  EXPECT_EQ(o.status, 0) << what;
  EXPECT_EQ(o.err, "") << what;
  EXPECT_TRUE(reliability::same_terminal_state(program.state(), program.initial_state())) << what;
  std::size_t entered = o.out.rfind(kEnterScreen);
  if (entered != std::string::npos) {
    EXPECT_NE(o.out.find(kLeaveScreen, entered), std::string::npos) << what << ": the alternate screen was not left";
  }
}

TEST(TerminalFaults, SizeChangingAtRandomMomentsKeepsDrawing) {
  const int sizes[][2] = {{80, 24}, {0, 0}, {0, 24}, {80, 0}, {1, 1}, {2, 1}, {3, 1}, {132, 50},
                          {1000, 400}, {40, 10}, {8, 3}, {300, 5}, {5, 300}};
  std::mt19937 rng(7);
  for (const char *fps : {"70", "0"}) {
    OnTerminal t(80, 24, fps);
    ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10)) << "the picture never started";
    int changes = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2); std::chrono::steady_clock::now() < end;) {
      const auto &s = sizes[rng() % std::size(sizes)];
      t.program->resize(s[0], s[1]);
      changes++;
      sleep_ms(static_cast<double>(rng() % 30));
    }
    EXPECT_GT(changes, 100);
    EXPECT_TRUE(t.program->running()) << "fps " << fps;
    t.program->send(SIGTERM);
    expect_given_back(*t.program, t.program->wait(10), std::string("size changes, fps ") + fps);
  }
}

// A terminal may report any size up to 65535 x 65535 cells; a picture of
// 640 x 350 pixels never needs more cells than it has pixels.
TEST(TerminalFaults, AbsurdSizeReportedByTheTerminalKeepsDrawing) {
  for (const auto &size : {std::pair{65535, 65535}, std::pair{65535, 1}, std::pair{1, 65535}}) {
    OnTerminal t(80, 24);
    ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
    t.program->resize(size.first, size.second);
    sleep_ms(500);
    EXPECT_TRUE(t.program->running());
    t.program->send(SIGTERM);
    expect_given_back(*t.program, t.program->wait(20),
                      std::to_string(size.first) + " x " + std::to_string(size.second) + " cells");
  }
}

TEST(TerminalFaults, TerminalWithoutASizeStillShowsThePicture) {
  OnTerminal t(0, 0);
  ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
  sleep_ms(300);
  EXPECT_TRUE(t.program->running());
  t.program->send(SIGINT);
  Outcome o = t.program->wait(10);
  expect_given_back(*t.program, o, "no size");
  // Something was drawn after entering: a picture, not an empty screen.
  EXPECT_GT(o.out.size(), o.out.find(kEnterScreen) + 200);
}

TEST(TerminalFaults, StopSignalsAtRandomMomentsGiveTheTerminalBack) {
  std::mt19937 rng(11);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 24; i++) {
    const char *fps = i % 2 ? "0" : "70";
    OnTerminal t(80, 24, fps);
    // Its own handlers are set before anything else happens.
    for (int k = 0; k < 20000 && t.program->running() && !reliability::catches_signal(t.program->pid(), SIGTERM); k++)
      sleep_ms(0.5);
    double at = static_cast<double>(rng() % 150);
    sleep_ms(at);
    int sig = signals[i % 3];
    t.program->send(sig);
    expect_given_back(*t.program, t.program->wait(10),
                      std::string(strsignal(sig)) + " at " + std::to_string(at) + " ms, fps " + fps);
    if (HasFailure()) return;
  }
}

// The terminal window closes: the program hears the hang-up and ends.
TEST(TerminalFaults, TerminalClosedUnderTheProgramEndsIt) {
  for (const char *fps : {"70", "0"}) {
    OnTerminal t(80, 24, fps);
    ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
    sleep_ms(100);
    t.program->hang_up();
    Outcome o = t.program->wait(10);
    EXPECT_FALSE(o.timed_out) << "fps " << fps;
    EXPECT_TRUE(o.exited) << "fps " << fps << ": ended by signal " << o.signal;
    EXPECT_EQ(o.status, 0) << "fps " << fps;
    EXPECT_EQ(o.err, "") << "fps " << fps;
  }
}

// A megabyte pasted into the terminal: keys that do nothing and
// characters 128 to 255 (UTF-8 text), far beyond the buffer. The program
// takes it all without stalling, keeps drawing, and still ends cleanly.
TEST(TerminalFaults, PastedMegabyteIsTakenWithoutStalling) {
  std::string paste;
  while (paste.size() < (1u << 20)) paste += "hkmp qwerty \xc3\xa9\xe2\x82\xac ";
  OnTerminal t(80, 24, "70");
  ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
  EXPECT_EQ(t.program->type(paste, 60), paste.size());
  // None of it changes the picture; a key that does, typed after it, shows
  // once the buffer's last 15 keys are taken.
  sleep_ms(100);
  std::size_t drawn = t.program->output_size();
  EXPECT_EQ(t.program->type(";", 5), 1u);
  sleep_ms(600);
  EXPECT_GT(t.program->output_size(), drawn) << "the view did not turn after the paste";
  t.program->send(SIGTERM);
  expect_given_back(*t.program, t.program->wait(10), "after a pasted megabyte");
}

}  // namespace
