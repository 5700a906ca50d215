// Faults around the window back-end on a virtual X server: the window closed
// at random moments while the program draws flat out or sleeps between
// frames, stop signals at random moments (before the window shows as well),
// the X server going away under it, the window killed by the window system,
// start-up under memory limits, a screen of 16-bit colour. It never crashes
// or hangs; ended by its user, it exits 0 with its window gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/reliability/child.h"
#include "tests/reliability/outcome_checks.h"
#include "tests/reliability/x_errors.h"
#include "tests/window/x_session.h"

namespace {

using reliability::Child;
using reliability::expect_clean_end;
using reliability::Outcome;
using reliability::sleep_ms;

const std::string kGood = harness::read_file(EGASCENE_DRIVER_FILE);

struct InWindow {
  harness::TempDir dir;
  std::unique_ptr<Child> program;
  InWindow(const xtest::VirtualScreen &screen, const std::string &fps, const std::string &display = "window",
           unsigned long long address_space = 0, const std::string &render = "auto") {
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    program = std::make_unique<Child>(
        std::vector<std::string>{EGASCENE_BINARY}, dir.path(),
        reliability::environment({"EGASCENE_DISPLAY=" + display, "EGASCENE_FPS=" + fps, screen.env(),
                                  "EGASCENE_RENDER=" + render,
                                  // What the desktop libraries keep until the end is theirs; the
                                  // slow unwinder names them even when they are unloaded by then.
                                  "ASAN_OPTIONS=fast_unwind_on_malloc=0",
                                  "LSAN_OPTIONS=print_suppressions=0:suppressions=" EGASCENE_LEAK_SUPPRESSIONS}),
        address_space);
  }
};

bool any_window_called_egascene(const xtest::VirtualScreen &screen) {
  return xtest::run({"xdotool", "search", "--name", "^egascene$"}, {screen.env()}).status == 0;
}

TEST(WindowFaults, ClosedAtRandomMomentsEndsCleanly) {
  reliability::ignore_x_errors();  // a close request may find the window already gone
  xtest::VirtualScreen screen;
  std::mt19937 rng(3);
  for (int i = 0; i < 12; i++) {
    const char *fps = i % 2 ? "70" : "0";  // sleeping between frames, or always mid-frame
    InWindow w(screen, fps);
    std::string id = xtest::find_window(screen, "egascene");
    ASSERT_NE(id, "") << "no window";
    double at = static_cast<double>(rng() % 200);
    sleep_ms(at);
    int requests = i % 3 == 2 ? 5 : 1;  // a user clicking the close button again and again
    for (int k = 0; k < requests; k++) xtest::request_close(screen, id);
    std::string what = "closed " + std::to_string(requests) + "x at " + std::to_string(at) + " ms, fps " + fps;
    expect_clean_end(w.program->wait(10), what);
    EXPECT_FALSE(xtest::window_exists(screen, id)) << what;
    if (HasFailure()) return;
  }
}

TEST(WindowFaults, StopSignalsAtRandomMomentsEndCleanly) {
  xtest::VirtualScreen screen;
  std::mt19937 rng(5);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 12; i++) {
    const char *fps = i % 2 ? "70" : "0";
    InWindow w(screen, fps);
    ASSERT_TRUE(w.program->wait_until_catching(SIGTERM, 10));
    double at = static_cast<double>(rng() % 300);  // the window opens within this time
    sleep_ms(at);
    int sig = signals[i % 3];
    w.program->send(sig);
    std::string what = std::string(strsignal(sig)) + " at " + std::to_string(at) + " ms, fps " + fps;
    expect_clean_end(w.program->wait(10), what);
    EXPECT_FALSE(any_window_called_egascene(screen)) << what;
    if (HasFailure()) return;
  }
}

// No display to give back: the program must still end, by itself and soon,
// not hang on the dead connection or crash on it. The X library ends the
// program with status 1 from inside a frame; the end then runs into the
// shutdown of the window in several ways, so it is tried several times.
TEST(WindowFaults, DisplayServerGoneEndsTheProgram) {
  for (int i = 0; i < 16; i++) {
    const char *fps = i % 2 ? "70" : "0";
    auto screen = std::make_unique<xtest::VirtualScreen>();
    InWindow w(*screen, fps);
    ASSERT_NE(xtest::find_window(*screen, "egascene"), "");
    sleep_ms(50 + 20 * i);
    screen.reset();  // the X server stops
    Outcome o = w.program->wait(5);
    std::string what = "try " + std::to_string(i + 1) + ", fps " + fps;
    EXPECT_FALSE(o.timed_out) << what << ": still running 5 s after the X server went";
    EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal;
    EXPECT_EQ(o.out, "") << what;
    if (HasFailure()) return;
  }
}

// Closed by force (xkill, a window manager's "force quit"): the X server
// drops the program's connection in the middle of whatever it was doing.
TEST(WindowFaults, KilledByTheWindowSystemEndsTheProgram) {
  xtest::VirtualScreen screen;
  for (int i = 0; i < 16; i++) {
    const char *fps = i % 2 ? "70" : "0";
    InWindow w(screen, fps);
    std::string id = xtest::find_window(screen, "egascene");
    ASSERT_NE(id, "");
    sleep_ms(15 * i);
    ASSERT_EQ(xtest::run({"xdotool", "windowkill", id}, {screen.env()}).status, 0);
    Outcome o = w.program->wait(5);
    std::string what = "try " + std::to_string(i + 1) + ", fps " + fps;
    EXPECT_FALSE(o.timed_out) << what << ": still running 5 s after its connection was dropped";
    EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal;
    EXPECT_EQ(o.out, "") << what;
    EXPECT_FALSE(xtest::window_exists(screen, id)) << what;
    if (HasFailure()) return;
  }
}

// Under an address-space limit the GL library crashed inside context
// creation (a segmentation fault, "double free or corruption", an X error
// exit). Now the program shows its window without GL, or says that no
// display could start; it never dies of a signal. GL asked for by name
// (EGASCENE_RENDER=gpu) is refused there, with the reason. The sanitizer
// build cannot run at all under such a limit: its shadow memory alone is
// larger.
TEST(WindowFaults, UnderMemoryLimitsShowsTheWindowOrSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#endif
  xtest::VirtualScreen screen;
  for (unsigned long long mb : {150ull, 300ull, 600ull, 1000ull, 2000ull}) {
    for (const char *display : {"window", "auto"}) {
      InWindow gpu(screen, "70", display, mb << 20, "gpu");
      const Outcome refused = gpu.program->wait(10);
      const std::string forced = std::to_string(mb) + " MB, EGASCENE_RENDER=gpu, EGASCENE_DISPLAY=" + display;
      EXPECT_TRUE(refused.exited && refused.status == 1) << forced << ": signal " << refused.signal << "; " << refused.err;
      EXPECT_EQ(refused.out, "Graphics Error:Graphics hardware not detected\n") << forced;
      EXPECT_NE(refused.err.find("EGASCENE_RENDER=gpu under a memory limit"), std::string::npos) << forced << ": " << refused.err;

      InWindow w(screen, "70", display, mb << 20);
      std::string what = std::to_string(mb) + " MB, EGASCENE_DISPLAY=" + display;
      std::string id = xtest::find_window(screen, "egascene", 15);
      if (!id.empty()) w.program->send(SIGTERM);
      Outcome o = w.program->wait(10);
      EXPECT_FALSE(o.timed_out) << what;
      EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal << "; " << o.err;
      if (id.empty()) {
        EXPECT_EQ(o.status, 1) << what;
        EXPECT_EQ(o.out, "Graphics Error:Graphics hardware not detected\n") << what;
      } else {
        EXPECT_EQ(o.status, 0) << what << ": " << o.err;
        EXPECT_EQ(o.out, "") << what;
      }
      if (HasFailure()) return;
    }
  }
}

// A screen of 16-bit colour (a remote X server, a VNC desktop) gives a
// window surface of 16-bit pixels: the picture is drawn beside it and
// converted, not left out. Each page pixel's colour, looked at under its
// centre, is nearest its own of the 16 (16-bit colour is not exact).
TEST(WindowFaults, ScreenOfSixteenBitColourShowsThePicture) {
  xtest::VirtualScreen screen(1280, 1024, 16);
  InWindow w(screen, "70");
  const std::string id = xtest::find_window(screen, "egascene");
  ASSERT_NE(id, "") << "no window";
  const std::vector<std::uint8_t> page = xtest::expected_page(2);
  auto nearest = [](std::uint32_t rgb) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 16; i++) {
      const std::uint32_t c = xtest::rgb_of(i);
      int d = 0;
      for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((rgb >> shift & 0xFF) - (c >> shift & 0xFF)));
      if (d < best_distance) best = i, best_distance = d;
    }
    return best;
  };
  std::string first;
  int bad = -1;
  for (int attempt = 0; attempt < 100 && bad != 0; attempt++, sleep_ms(100)) {
    const xtest::Image shot = xtest::capture(screen, id);
    const int pw = std::min(shot.width, shot.height * 4 / 3), ph = std::min(shot.height, shot.width * 3 / 4);
    const int x0 = (shot.width - pw) / 2, y0 = (shot.height - ph) / 2;
    bad = shot.width == 0 ? -1 : 0;
    for (int y = 0; bad >= 0 && y < 350; y++) {
      for (int x = 0; x < 640; x++) {
        const int wx = x0 + (2 * x + 1) * pw / 1280, wy = y0 + (2 * y + 1) * ph / 700;
        const int shown = nearest(shot.at(wx, wy)), want = page[static_cast<std::size_t>(y) * 640 + x];
        if (shown == want) continue;
        if (bad++ == 0) first = std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(shown) +
                                " for " + std::to_string(want);
      }
    }
  }
  EXPECT_EQ(bad, 0) << first;
  w.program->send(SIGTERM);
  expect_clean_end(w.program->wait(10), "16-bit colour");
}

}  // namespace
