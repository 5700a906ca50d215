// The start-up as a user meets it: the built program started in a directory
// with or without a good driver file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/graphics/services.h"
#include "platform/host/display.h"
#include "tests/harness.h"
#include "tests/lone_program.h"

namespace {

using harness::TempDir;

const std::string kGoodDriver = harness::read_file(EGASCENE_DRIVER_FILE);

std::vector<std::string> environment(const char *display) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  if (display) env.push_back(std::string("EGASCENE_DISPLAY=") + display);
  return env;
}

struct StartCase {
  const char *name;
  std::function<void(const TempDir &)> prepare;
  const char *line;  // what the program prints on standard output
};

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

const StartCase kCases[] = {
    {"Directory", [](const TempDir &d) { mkdir(d.file("EGAVGA.BGI").c_str(), 0755); },
     "Graphics Error:Device driver file not found (EGAVGA.BGI)\n"},
    {"Fifo", [](const TempDir &d) { mkfifo(d.file("EGAVGA.BGI").c_str(), 0644); },
     "Graphics Error:Device driver file not found (EGAVGA.BGI)\n"},
    {"Empty", [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), ""); },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"Truncated",
     [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), kGoodDriver.substr(0, kGoodDriver.size() / 2)); },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"WrongMagic",
     [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), replaced(kGoodDriver, "EGASCENE", "EGASCENF")); },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"WrongVersion",
     [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), replaced(kGoodDriver, "format 1", "format 2")); },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"OtherDriver",
     [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), replaced(kGoodDriver, "EGAVGA", "CGA")); },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"AbsurdModeSize",
     [](const TempDir &d) {
       harness::write_file(d.file("EGAVGA.BGI"), replaced(kGoodDriver, "640 480 16 1", "64000 48000 16 1"));
     },
     "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n"},
    {"Oversized",
     [](const TempDir &d) { harness::write_file(d.file("EGAVGA.BGI"), kGoodDriver + std::string(8192, '#')); },
     "Graphics Error:Not enough memory to load driver\n"},
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class StartUp : public testing::TestWithParam<StartCase> {};

TEST_P(StartUp, PrintsOneLineAndExitsOne) {
  TempDir dir;
  GetParam().prepare(dir);
  auto r = harness::run_process({EGASCENE_BINARY}, dir.path(), environment("headless"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, GetParam().line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(DriverFiles, StartUp, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Beyond the current folder the program looks beside itself and in its data
// folder; with none anywhere its line stays, and standard error says where.
TEST(StartUp, NoDriverFileAnywhereSaysWhereItLooked) {
  TempDir dir;
  LoneProgram program(EGASCENE_BINARY);
  auto r = harness::run_process({program.path()}, dir.path(), environment("headless"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "Graphics Error:Device driver file not found (EGAVGA.BGI)\n");
  EXPECT_EQ(r.err, program.none_found_line(dir.path()));
  EXPECT_EQ(r.status, 1);
}

TEST(StartUp, UnreadableDriverFileCannotBeOpened) {
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  chmod(dir.file("EGAVGA.BGI").c_str(), 0);
  chmod(dir.path().c_str(), 0755);
  std::vector<std::string> argv = {EGASCENE_BINARY};
  if (geteuid() == 0)  // root reads any file: start the program as an ordinary user
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  auto r = harness::run_process(argv, dir.path(), environment("headless"));
  EXPECT_EQ(r.out, "Graphics Error:Device driver file not found (EGAVGA.BGI)\n");
  EXPECT_EQ(r.status, 1);
}

// A pseudo-terminal for the program's standard input, or input and output.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) ADD_FAILURE() << "no pseudo-terminal";
    else name_ = ptsname(master_);
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
  }
  const std::string &name() const { return name_; }

 private:
  int master_ = -1;
  std::string name_;
};

enum class Terminal { kNone, kInput, kBoth };

struct NoDisplayCase {
  const char *name;
  std::vector<std::string> settings;
  Terminal terminal;
  const char *why;  // standard error; a trailing '*' stands for the library's own words
  bool needs_window;
};

const NoDisplayCase kNoDisplayCases[] = {
    {"Unset", {}, Terminal::kNone,
     "egascene: no display: window: no DISPLAY or WAYLAND_DISPLAY set; terminal: standard input is not a terminal", true},
    {"Auto", {"EGASCENE_DISPLAY=auto"}, Terminal::kNone,
     "egascene: no display: window: no DISPLAY or WAYLAND_DISPLAY set; terminal: standard input is not a terminal", true},
    {"UnknownName", {"EGASCENE_DISPLAY=no-such-display"}, Terminal::kNone,
     "egascene: no display: EGASCENE_DISPLAY=no-such-display is none of auto, window, terminal, headless", true},
    {"WindowWithoutServer", {"EGASCENE_DISPLAY=window"}, Terminal::kNone,
     "egascene: no display: window: no DISPLAY or WAYLAND_DISPLAY set", true},
    {"WindowServerGone", {"EGASCENE_DISPLAY=window", "DISPLAY=:unix-nowhere"}, Terminal::kNone,
     "egascene: no display: window: SDL video init failed on DISPLAY=:unix-nowhere: *", true},
    {"WindowOnDummyDriver", {"EGASCENE_DISPLAY=window", "SDL_VIDEODRIVER=dummy"}, Terminal::kNone,
     "egascene: no display: window: SDL's video driver 'dummy' is not a desktop's", true},
    {"TerminalWithoutInput", {"EGASCENE_DISPLAY=terminal", "TERM=xterm"}, Terminal::kNone,
     "egascene: no display: terminal: standard input is not a terminal", false},
    {"TerminalWithoutOutput", {"EGASCENE_DISPLAY=terminal", "TERM=xterm"}, Terminal::kInput,
     "egascene: no display: terminal: standard output is not a terminal", false},
    {"TerminalWithoutTerm", {"EGASCENE_DISPLAY=terminal"}, Terminal::kBoth,
     "egascene: no display: terminal: TERM is not set", false},
    {"TerminalDumb", {"EGASCENE_DISPLAY=terminal", "TERM=dumb"}, Terminal::kBoth,
     "egascene: no display: terminal: TERM=dumb cannot show the picture", false},
};

void PrintTo(const NoDisplayCase &c, std::ostream *os) { *os << c.name; }

bool built_with(const char *display) {
  for (const host::Backend &b : host::backends())
    if (std::string(b.name) == display) return true;
  return false;
}

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

// No display can start: the start-up error line alone on standard output,
// even when the driver file is there, and one line on standard error that
// says why each display tried was not used (nothing from the libraries
// probing for a display).
TEST_P(NoDisplay, SaysWhyOnStandardErrorBesideTheErrorLine) {
  const NoDisplayCase &c = GetParam();
  if (c.needs_window && !built_with("window")) GTEST_SKIP() << "built without the window";
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  std::vector<std::string> env = environment(nullptr);
  env.insert(env.end(), c.settings.begin(), c.settings.end());
  // What the desktop libraries keep until the end is theirs (sanitizer build).
  env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" EGASCENE_SOURCE_DIR "/tests/window/leaks.supp");
  Pty pty;
  std::vector<std::string> argv = {EGASCENE_BINARY};
  if (c.terminal != Terminal::kNone) {
    const char *redirect = c.terminal == Terminal::kInput ? "exec \"$0\" <\"$1\"" : "exec \"$0\" <\"$1\" >\"$1\"";
    argv = {"/bin/sh", "-c", redirect, EGASCENE_BINARY, pty.name()};
  }
  auto r = harness::run_process(argv, dir.path(), env);
  EXPECT_FALSE(r.timed_out);
  // With the output on the terminal, the error line went there.
  EXPECT_EQ(r.out, c.terminal == Terminal::kBoth ? "" : "Graphics Error:Graphics hardware not detected\n");
  std::string why = c.why;
  if (why.back() == '*') {
    why.pop_back();
    EXPECT_EQ(r.err.substr(0, why.size()), why);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  } else {
    EXPECT_EQ(r.err, why + "\n");
  }
  EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay, testing::ValuesIn(kNoDisplayCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An invalid frame rate is named with the rate used instead, whatever comes
// of the start; a valid one says nothing.
TEST(StartUp, InvalidFrameRateIsNamedWithTheRateUsed) {
  const struct {
    const char *value, *err;
  } cases[] = {
      {"abc", "egascene: EGASCENE_FPS=abc is not a whole number from 0 to 1000; using 70\n"},
      {"5000", "egascene: EGASCENE_FPS=5000 is not a whole number from 0 to 1000; using 70\n"},
      {"-1", "egascene: EGASCENE_FPS=-1 is not a whole number from 0 to 1000; using 70\n"},
      {"35fps", "egascene: EGASCENE_FPS=35fps is not a whole number from 0 to 1000; using 70\n"},
      {"", ""},
      {"0", ""},
      {"1000", ""},
  };
  TempDir dir;  // no driver file: the display starts, the program ends at once
  LoneProgram program(EGASCENE_BINARY);
  for (const auto &c : cases) {
    std::vector<std::string> env = environment("headless");
    env.push_back(std::string("EGASCENE_FPS=") + c.value);
    auto r = harness::run_process({program.path()}, dir.path(), env);
    EXPECT_EQ(r.out, "Graphics Error:Device driver file not found (EGAVGA.BGI)\n") << c.value;
    EXPECT_EQ(r.err, c.err + program.none_found_line(dir.path())) << c.value;
    EXPECT_EQ(r.status, 1) << c.value;
  }
}

// An option wins over the setting it stands for: EGASCENE_DISPLAY=window
// with no desktop, and a pace of 1 frame a second, would not end the script
// in time.
TEST(StartUp, OptionsWinOverTheirSettings) {
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  harness::write_file(dir.file("wait.keys"), "wait:30\n");
  std::vector<std::string> env = environment("window");
  env.push_back("EGASCENE_FPS=1");
  auto r = harness::run_process({EGASCENE_BINARY, "--display", "headless", "--fps=0", "--play-then-quit", "wait.keys"},
                                dir.path(), env);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0) << r.out;
  // Without the options the settings hold: no display starts.
  r = harness::run_process({EGASCENE_BINARY, "--play-then-quit", "wait.keys"}, dir.path(), env);
  EXPECT_EQ(r.out, "Graphics Error:Graphics hardware not detected\n");
  EXPECT_EQ(r.status, 1);
}

TEST(StartUp, GoodDriverFileStartsAndSigtermEndsCleanly) {
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  // SIGTERM alone, as a user's kill sends it. (timeout(1) follows its SIGTERM
  // with a SIGCONT, which can cancel the stop the sanitizer's leak check
  // waits for at exit, and hang it.)
  // Sent once the program catches it (SIGTERM, bit 15 of its caught set),
  // not after a fixed wait that a slow start could outlast.
  const char *script =
      "\"$0\" & pid=$!; i=0; "
      "while [ $i -lt 3000 ] && [ $(( 0x$(awk '/^SigCgt/ {print $2}' /proc/$pid/status 2>/dev/null || echo 0) "
      "& 0x4000 )) -eq 0 ]; do sleep 0.01; i=$((i + 1)); done; kill -TERM $pid; wait $pid";
  auto r = harness::run_process({"/bin/sh", "-c", script, EGASCENE_BINARY},
                                dir.path(), environment("headless"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

TEST(StartUp, ErrorLineStillEndsWithStatusOneWhenStandardOutputIsClosed) {
  TempDir dir;
  LoneProgram program(EGASCENE_BINARY);  // no driver file anywhere
  auto r = harness::run_process({"/bin/sh", "-c", "exec " + program.path() + " >&-"}, dir.path(),
                                environment("headless"));
  EXPECT_EQ(r.status, 1);
}

struct MessageCase {
  int16_t code;
  const char *text;
};

TEST(GraphErrorMessages, EveryCodeHasItsText) {
  const MessageCase cases[] = {
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found (EGAVGA.BGI)"},
      {-4, "Invalid device driver file (EGAVGA.BGI)"},
      {-5, "Not enough memory to load driver"},
      {-12, "Graphics I/O error"},
      {-7, "Graphics error (65529)"},  // no text of its own: the code as unsigned 16-bit
      {-32768, "Graphics error (32768)"},
      {5, "Graphics error (5)"},
  };
  for (const auto &c : cases) EXPECT_STREQ(grapherrormsg(c.code), c.text) << c.code;
}

TEST(GraphResult, ReadingResetsItToZero) {
  int16_t driver = 5, mode = 0;  // not detection, and no back-end forced: nothing starts
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(graphresult(), grOk);
}

}  // namespace
