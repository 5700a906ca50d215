// Faults around the terminal back-end on a terminal of the test's own: sizes
// changing at random moments (zero and one cell among them), a terminal that
// reports no size at all, stop signals at random moments, the terminal
// closing under the program, the terminal taken away by a stop or by another
// program. It never crashes or hangs, and whenever it ends the terminal is as
// it was found: same modes, the alternate screen left.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "tests/harness.h"
#include "tests/reliability/child.h"
#include "tests/reliability/outcome_checks.h"
#include "tests/reliability/pty_child.h"

namespace {

using reliability::environment;
using reliability::Outcome;
using reliability::PtyChild;
using reliability::sleep_ms;

const std::string kGood = harness::read_file(EGASCENE_DRIVER_FILE);
const std::string kEnterScreen = "\x1b[?1049h";
const std::string kLeaveScreen = "\x1b[?1049l";

struct OnTerminal {
  harness::TempDir dir;
  std::unique_ptr<PtyChild> program;
  // `argv` runs the program (its last word), by default alone.
  OnTerminal(int cols, int rows, const std::string &fps = "70",
             std::vector<std::string> argv = {EGASCENE_BINARY}) {
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    program = std::make_unique<PtyChild>(
        argv, dir.path(),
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
    // A number of changes, not a time: a loaded machine oversleeps the gaps.
    for (int changes = 0; changes < 130; changes++) {
      const auto &s = sizes[rng() % std::size(sizes)];
      t.program->resize(s[0], s[1]);
      sleep_ms(static_cast<double>(rng() % 30));
    }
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

// A signal the kernel sends for a limit (SIGXCPU past the soft CPU limit)
// ends the program as it would without a terminal to give back: the
// terminal given back, then the signal's own end, at once; not swallowed,
// with the program taking the terminal again and running on until the hard
// limit kills it with the terminal raw.
TEST(TerminalFaults, SignalOfALimitGivesTheTerminalBackAndEndsTheProgram) {
  harness::TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGood);
  PtyChild program({"/bin/sh", "-c", "ulimit -c 0 && ulimit -S -t 1 && ulimit -H -t 8 && exec \"$0\"", EGASCENE_BINARY},
                   dir.path(), environment({"EGASCENE_DISPLAY=terminal", "TERM=xterm-256color", "EGASCENE_FPS=0"}), 80,
                   24);
  const Outcome o = program.wait(30);
  EXPECT_FALSE(o.timed_out);
  EXPECT_FALSE(o.exited) << "status " << o.status << "; " << o.err;
  EXPECT_EQ(o.signal, SIGXCPU) << strsignal(o.signal);
  EXPECT_TRUE(reliability::same_terminal_state(program.state(), program.initial_state()));
  const std::size_t entered = o.out.rfind(kEnterScreen);
  ASSERT_NE(entered, std::string::npos) << "the picture never started";
  EXPECT_NE(o.out.find(kLeaveScreen, entered), std::string::npos) << "the alternate screen was not left";
}

// The terminal window closes: the program hears the hang-up and ends; so
// too where no SIGHUP comes (the terminal is not the program's controlling
// terminal, as after setsid): its input ends.
TEST(TerminalFaults, TerminalClosedUnderTheProgramEndsIt) {
  // setsid(1) waits for the program in a session of its own, deaf to the
  // hang-up that its own terminal gets.
  const std::vector<std::string> starts[] = {
      {EGASCENE_BINARY}, {"/bin/sh", "-c", "trap '' HUP && exec /usr/bin/setsid -w \"$0\"", EGASCENE_BINARY}};
  for (const auto &argv : starts) {
    for (const char *fps : {"70", "0"}) {
      const std::string what = (argv.size() > 1 ? "in a session of its own" : "on its terminal") + std::string(", fps ") + fps;
      OnTerminal t(80, 24, fps, argv);
      ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10)) << what;
      sleep_ms(100);
      t.program->hang_up();
      Outcome o = t.program->wait(10);
      EXPECT_FALSE(o.timed_out) << what;
      EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal;
      EXPECT_EQ(o.status, 0) << what;
      EXPECT_EQ(o.err, "") << what;
    }
  }
}

// The lines of the trace t.jsonl in its temporary in `dir` while the run
// goes; -1 before it is made.
long trace_lines_on_disk(const std::string &dir) {
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(".t.jsonl.", 0) == 0) {
      const std::string text = harness::read_file(e.path().string());
      return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }
  }
  return -1L;
}

// More than the read buffer holds arriving at once (a held key over a slow
// link): a key cut at the buffer's end is read whole. 255 bytes that make
// no key, then Up: its Esc, the buffer's last byte, is no Esc key that ends
// the run, and Up speeds the cursor (the still picture moves).
TEST(TerminalFaults, AKeyAcrossTheReadBufferIsReadWhole) {
  OnTerminal t(80, 24, "70", {EGASCENE_BINARY, "--record", "r.keys", "--trace", "t.jsonl"});
  ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
  // Until the trace's flush after its first second: the picture is still.
  for (int i = 0; i < 5000 && trace_lines_on_disk(t.dir.path()) < 2; i++) sleep_ms(1);
  ASSERT_GE(trace_lines_on_disk(t.dir.path()), 2);
  std::string burst;
  for (int i = 0; i < 127; i++) burst += "\xc3\xa9";  // e-acute: no key of a US keyboard
  burst += "\x80";                                     // a stray byte: no key either
  ASSERT_EQ(burst.size(), 255u);
  burst += "\x1b[A";
  const std::size_t still = t.program->output_size();
  EXPECT_EQ(t.program->type(burst, 5), burst.size());
  EXPECT_TRUE(t.program->wait_for_output_beyond(still + 1000, 10)) << "Up did not move the cursor";
  ASSERT_TRUE(t.program->running()) << "the run ended: a cut Up read as Esc";
  t.program->send(SIGTERM);
  expect_given_back(*t.program, t.program->wait(10), "after the burst");
  const std::string recording = harness::read_file(t.dir.file("r.keys"));
  EXPECT_NE(recording.find("Up"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("Esc"), std::string::npos) << recording;
}

// A frame held (a pause, a step) flushes the trace to its file at once: a
// run left paused for hours, then lost, loses nothing it drew. Each step
// adds its frame's line to the file while the run is held again.
TEST(TerminalFaults, AHeldFrameHasItsTraceOnDisk) {
  OnTerminal t(80, 24, "70", {EGASCENE_BINARY, "--trace", "t.jsonl"});
  ASSERT_TRUE(t.program->wait_for_output(kEnterScreen, 10));
  auto lines_on_disk = [&] { return trace_lines_on_disk(t.dir.path()); };
  auto wait_for_lines = [&](auto done) {
    for (int i = 0; i < 5000 && !done(lines_on_disk()); i++) sleep_ms(1);
    return lines_on_disk();
  };
  ASSERT_GT(wait_for_lines([](long n) { return n > 0; }), 0) << "the trace never started";
  // Shift+F11 shows the overlay, which says when the pause holds; F11.
  const std::size_t before = t.program->output_size();
  EXPECT_EQ(t.program->type("\x1b[23;2~\x1b[23~", 12), 12u);
  ASSERT_TRUE(t.program->wait_for_output("paused: next key resumes", 10, before));
  const long held = lines_on_disk();
  ASSERT_GT(held, 0);
  for (int step = 1; step <= 3; step++) {
    EXPECT_EQ(t.program->type("\x1b[24~", 5), 5u);  // F12: one frame
    EXPECT_EQ(wait_for_lines([&](long n) { return n == held + step; }), held + step) << "step " << step;
  }
  t.program->send(SIGTERM);
  expect_given_back(*t.program, t.program->wait(10), "after steps");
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

// Ways the terminal is taken from the program while it runs: `take` takes
// it, `give` hands it back where that is a step of its own, and an ending
// comes between the two.
struct Interruption {
  const char *name;
  void (*take)(PtyChild &);
  void (*give)(PtyChild &);
};

// A stop the program cannot catch; as a shell does, the terminal gets the
// shell's own modes back while the program is stopped, then `fg` continues it.
void stop_for_the_shell(PtyChild &p) {
  p.send(SIGSTOP);
  EXPECT_TRUE(p.wait_until_stopped(10));
  p.set_state(p.initial_state());
}
void continue_in_front(PtyChild &p) { p.send(SIGCONT); }
// Another program on the terminal puts it back into canonical mode, with echo.
void cook(PtyChild &p) { p.set_state(p.initial_state()); }
// The program's process group has no shell here, so the kernel does not
// carry out this stop: the program gives the terminal back and goes on.
void stop_that_is_not_carried_out(PtyChild &p) { p.send(SIGTSTP); }
void nothing(PtyChild &) {}

const Interruption kInterruptions[] = {
    {"SIGSTOP, the shell's modes, SIGCONT", stop_for_the_shell, continue_in_front},
    {"canonical mode set by another program", cook, nothing},
    {"SIGTSTP not carried out", stop_that_is_not_carried_out, nothing},
};

bool raw(const termios &t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

bool wait_until_raw(PtyChild &p, double seconds) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end; sleep_ms(2))
    if (raw(p.state())) return true;
  return false;
}

// The program takes the terminal back: raw mode, the alternate screen and
// a new picture; then keys still turn the view, and Esc ends it.
TEST(TerminalFaults, TerminalTakenAwayIsTakenBackAndTheProgramGoesOn) {
  for (const Interruption &how : kInterruptions) {
    OnTerminal t(80, 24);
    PtyChild &p = *t.program;
    ASSERT_TRUE(p.wait_for_output(kEnterScreen, 10)) << how.name;
    sleep_ms(200);
    std::size_t before = p.output_size();
    how.take(p);
    how.give(p);
    EXPECT_TRUE(wait_until_raw(p, 5)) << how.name << ": the terminal stays in the mode it was put in";
    EXPECT_TRUE(p.wait_for_output(kEnterScreen, 5, before)) << how.name << ": the picture was not taken back";
    sleep_ms(200);
    std::size_t drawn = p.output_size();
    EXPECT_EQ(p.type("\x1bOP", 5), 3u);  // F1: the view swings round
    EXPECT_TRUE(p.wait_for_output_beyond(drawn, 5)) << how.name << ": no new frame after a key";
    EXPECT_EQ(p.type("\x1b", 5), 1u);
    expect_given_back(p, p.wait(10), how.name);
  }
}

// Esc, Ctrl-C, SIGTERM and SIGHUP come while the terminal is away (the
// stopped program gets them before it is continued); at one frame a second
// the program has not looked at the terminal since. Each ends it cleanly.
TEST(TerminalFaults, EachEndingEndsTheProgramWhileTheTerminalIsAway) {
  const struct {
    const char *name;
    void (*end)(PtyChild &);
  } endings[] = {
      {"Esc", [](PtyChild &p) { EXPECT_EQ(p.type("\x1b", 5), 1u); }},
      {"Ctrl-C", [](PtyChild &p) { EXPECT_EQ(p.type("\x03", 5), 1u); }},
      {"SIGTERM", [](PtyChild &p) { p.send(SIGTERM); }},
      {"SIGHUP", [](PtyChild &p) { p.send(SIGHUP); }},
  };
  for (const Interruption &how : kInterruptions)
    for (const auto &ending : endings) {
      std::string what = std::string(how.name) + ", then " + ending.name;
      OnTerminal t(80, 24, "1");
      PtyChild &p = *t.program;
      ASSERT_TRUE(p.wait_for_output(kEnterScreen, 10)) << what;
      sleep_ms(100);
      how.take(p);
      ending.end(p);
      how.give(p);
      expect_given_back(p, p.wait(10), what);
      if (HasFailure()) return;
    }
}

}  // namespace
