// The program in a window on a virtual X server, as a user meets it: the
// picture, keys typed into the window, screenshots, and every way it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host/display.h"
#include "platform/window/overlay_panel.h"
#include "platform/window/page_pixels.h"
#include "tests/lone_program.h"
#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using xtest::Image;
using xtest::Process;
using xtest::VirtualScreen;

// Generous, for loaded machines and sanitizer builds; waits end as soon as
// what they wait for is there.
constexpr auto kPatience = std::chrono::seconds(15);

constexpr std::uint16_t kF1 = 0x3B00;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "egascene-window-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// For GL on the CPU (llvmpipe) in the sanitizer build: the slow unwinder
// deadlocks inside the GL library's code generator, and without it the GL
// library's own leaks cannot be told apart, so leaks are not looked for.
const std::string kGlSanitizerOptions =
    std::string("ASAN_OPTIONS=") + (getenv("ASAN_OPTIONS") ? std::string(getenv("ASAN_OPTIONS")) + ":" : "") +
    "detect_leaks=0";

// The picture as drawn headless: the scene at rest, and after F1.
const std::vector<std::uint8_t> &scene_at_rest() {
  static const auto page = xtest::expected_page(2);
  return page;
}
const std::vector<std::uint8_t> &scene_after_f1() {
  static const auto page = xtest::expected_page(4, {{1, kF1}});
  return page;
}

class Window : public testing::Test {
 protected:
  explicit Window(int screen_w = 1280, int screen_h = 1024) : screen(screen_w, screen_h) {}
  void SetUp() override { fs::copy_file(EGASCENE_DRIVER_FILE, dir.path() + "/EGAVGA.BGI"); }

  // Started in `cwd` (the test's directory when empty), its output kept there.
  void start(const std::vector<std::string> &extra_env = {}, const std::string &cwd = "") {
    std::vector<std::string> env = {screen.env()};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    program =
        std::make_unique<Process>(EGASCENE_BINARY, cwd.empty() ? dir.path() : cwd, xtest::desktop_env(env), dir.path());
    id = xtest::find_window(screen, "egascene");
    ASSERT_FALSE(id.empty()) << "no window; the program wrote: " << program->output();
  }

  void key(const std::string &name) {
    ASSERT_EQ(xtest::run({"xdotool", "key", "--window", id, name}, {screen.env()}).status, 0);
  }

  // A key that ends the program: the window may be gone before the key's
  // release is sent, so xdotool's status says nothing; the ending is checked.
  void ending_key(const std::string &name) { xtest::run({"xdotool", "key", "--window", id, name}, {screen.env()}); }

  // Presses `keys`, which save the picture as `name` in the test's directory,
  // and reads it once it is there and the title names it.
  xtest::Png saved_by(const std::string &keys, const std::string &name) {
    key(keys);
    const std::string path = dir.path() + "/" + name;
    EXPECT_TRUE(xtest::wait_for_file(path)) << name;
    EXPECT_EQ(xtest::wait_for_title(screen, id, "egascene: saved " + name), "");
    return xtest::read_png(path);
  }

  // Waits until the window shows `page` in the largest 4:3 area that fits,
  // black round it; "" or why not.
  std::string wait_for_picture(const std::vector<std::uint8_t> &page) {
    std::string why = "no picture";
    auto deadline = Clock::now() + kPatience;
    do {
      last = xtest::capture(screen, id);
      int w = last.width, h = last.height;
      int pw = std::min(w, h * 4 / 3), ph = std::min(h, w * 3 / 4);
      why = picture_differences(w, h, (w - pw) / 2, (h - ph) / 2, pw, ph, page);
      if (why.empty()) return why;
      why += " in " + std::to_string(w) + "x" + std::to_string(h);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return why;
  }

  // "" when the last capture is `w` x `h` and shows `page` in the area at
  // (x0, y0) of `pw` x `ph`, black round it; else what differs.
  std::string picture_differences(int w, int h, int x0, int y0, int pw, int ph, const std::vector<std::uint8_t> &page) {
    if (last.width != w || last.height != h || w == 0)
      return "window " + std::to_string(last.width) + "x" + std::to_string(last.height);
    std::string first;
    int bad = xtest::mismatches(last, x0, y0, pw, ph, page, &first);
    int bars = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if ((x < x0 || x >= x0 + pw || y < y0 || y >= y0 + ph) && last.at(x, y) != 0) bars++;
    if (bad == 0 && bars == 0) return "";
    return std::to_string(bad) + " page pixels differ (" + first + "), " + std::to_string(bars) +
           " bar pixels not black";
  }

  // Waits until the window is `w` x `h` and shows `page` in the area at
  // (x0, y0) of `pw` x `ph`, black round it; "" or why not.
  std::string wait_for_area(int w, int h, int x0, int y0, int pw, int ph, const std::vector<std::uint8_t> &page) {
    std::string why;
    auto deadline = Clock::now() + kPatience;
    do {
      last = xtest::capture(screen, id);
      why = picture_differences(w, h, x0, y0, pw, ph, page);
      if (why.empty()) return why;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return why;
  }

  bool wait_for_window_manager() {
    auto deadline = Clock::now() + kPatience;
    do {
      auto o = xtest::run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {screen.env()});
      if (o.out.find("window id") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
  }

  void expect_ends_cleanly() {
    EXPECT_EQ(program->wait(15), 0) << program->output();
    EXPECT_EQ(program->output(), "");
    EXPECT_FALSE(xtest::window_exists(screen, id));
  }

  VirtualScreen screen;
  TempDir dir;
  std::unique_ptr<Process> program;
  std::string id;
  Image last;
};

// The window pixel that shows page pixel (x, y) of an image stretched over it.
std::uint32_t shown(const Image &image, int x, int y) {
  return image.at((2 * x + 1) * image.width / 1280, (2 * y + 1) * image.height / 700);
}

// The whole picture, pixel for pixel: the horizon row, the back of the panel
// and the cursor box in blue with green outlines.
TEST_F(Window, ShowsTheSceneTurnsOnF1AndEndsOnEsc) {
  int blue = 0, green = 0;
  for (std::uint8_t c : scene_at_rest()) {
    blue += c == 1;
    green += c == 2;
  }
  ASSERT_GT(blue, 640 * 10) << "the scene at rest has its blue faces";
  ASSERT_GT(green, 200) << "and their green outlines";
  ASSERT_NE(scene_at_rest(), scene_after_f1()) << "F1 must change the picture for this test to mean anything";
  start();
  EXPECT_EQ(wait_for_picture(scene_at_rest()), "");
  // A whole number of 640 x 480 steps, the 4:3 shape of the 350-line mode.
  EXPECT_EQ(last.width % 640, 0);
  EXPECT_EQ(last.height * 4, last.width * 3);
  EXPECT_EQ(shown(last, 1, 205), 0x0000AAu) << "the horizon row in blue";
  EXPECT_EQ(shown(last, 638, 205), 0x0000AAu);
  EXPECT_EQ(shown(last, 320, 10), 0x000000u) << "the sky black";

  key("F1");
  EXPECT_EQ(wait_for_picture(scene_after_f1()), "") << "the view turned by one orbit step";
  ending_key("Escape");
  expect_ends_cleanly();
}

struct Stretch {
  const char *name;
  std::vector<std::string> env;
  window::Filter filter;
  int tolerance;  // per channel, at blended pixels only: a GPU's filtering may round its own way
};

class WindowStretch : public Window, public testing::WithParamInterface<Stretch> {
 protected:
  // "" when the last capture shows, at (x0, y0), exactly what the conversion
  // gives for `page` at the capture's picture size; else the first difference.
  std::string differences_from_conversion(int x0, int y0, int w, int h, const std::vector<std::uint8_t> &page) {
    window::Scaler scaler;
    if (!scaler.resize(w, h, GetParam().filter)) return "no scaler";
    std::vector<std::uint32_t> want(static_cast<std::size_t>(w) * h);
    scaler.convert(page.data(), window::RowSpan{0, host::kHeight}, want.data(), w);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        std::uint32_t expected = want[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF, seen = last.at(x0 + x, y0 + y);
        bool blended = scaler.down()[y].weight > 0 || scaler.across()[x].weight > 0;
        int worst = 0;
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(static_cast<int>(expected >> shift & 255) - static_cast<int>(seen >> shift & 255)));
        if (worst > (blended ? GetParam().tolerance : 0)) {
          char text[120];
          std::snprintf(text, sizeof text, "(%d, %d) of %dx%d is #%06X, not #%06X", x, y, w, h, seen, expected);
          return text;
        }
      }
    }
    return "";
  }
};

// The window shows exactly the picture the conversion computes, on the
// surface path and through the GPU, at whole steps and between them, and
// after only some rows changed.
TEST_P(WindowStretch, ShowsWhatTheConversionGives) {
  start(GetParam().env);
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  EXPECT_EQ(differences_from_conversion(0, 0, last.width, last.height, scene_at_rest()), "");
  ASSERT_EQ(xtest::run({"xdotool", "windowsize", id, "1000", "750"}, {screen.env()}).status, 0);
  ASSERT_EQ(wait_for_area(1000, 750, 0, 0, 1000, 750, scene_at_rest()), "");
  EXPECT_EQ(differences_from_conversion(0, 0, 1000, 750, scene_at_rest()), "") << "1000 x 750";
  key("F1");  // only the changed rows are drawn again
  ASSERT_EQ(wait_for_area(1000, 750, 0, 0, 1000, 750, scene_after_f1()), "");
  EXPECT_EQ(differences_from_conversion(0, 0, 1000, 750, scene_after_f1()), "") << "after F1";
  ending_key("Escape");
  expect_ends_cleanly();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowStretch,
    testing::Values(Stretch{"EvenOnTheSurface", {"EGASCENE_RENDER=cpu"}, window::Filter::even, 0},
                    Stretch{"EvenOnTheGpu", {"EGASCENE_RENDER=gpu", kGlSanitizerOptions}, window::Filter::even, 2},
                    Stretch{"NearestOnTheSurface", {"EGASCENE_RENDER=cpu", "EGASCENE_SCALE=nearest"},
                            window::Filter::nearest, 0},
                    Stretch{"NearestOnTheGpu", {"EGASCENE_RENDER=gpu", "EGASCENE_SCALE=nearest", kGlSanitizerOptions},
                            window::Filter::nearest, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct Ending {
  const char *name;
  int signal;                 // 0: the window's close button, or
  const char *keys = nullptr;  // keys typed into the window
};

void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

class WindowEnds : public Window, public testing::WithParamInterface<Ending> {};

TEST_P(WindowEnds, WithStatusZeroAndTheWindowGone) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  if (GetParam().keys) {
    ending_key(GetParam().keys);
  } else if (GetParam().signal) {
    kill(program->pid(), GetParam().signal);
  } else {
    xtest::request_close(screen, id);
  }
  expect_ends_cleanly();
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowEnds,
                         testing::Values(Ending{"Sigterm", SIGTERM}, Ending{"Sigint", SIGINT}, Ending{"Close", 0},
                                         // The break keys, as the system's break handling ends a program.
                                         Ending{"CtrlC", 0, "ctrl+c"}, Ending{"CtrlBreak", 0, "ctrl+Pause"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each saved picture is named in the title for a moment and on standard error.
TEST_F(Window, F12SavesTheVisiblePageAsNumberedIndexedPngs) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  const xtest::Png first = saved_by("F12", "egascene-0001.png");
  EXPECT_EQ(xtest::wait_for_title(screen, id, "egascene"), "") << "the title comes back";
  key("F1");
  ASSERT_EQ(wait_for_picture(scene_after_f1()), "");
  const xtest::Png second = saved_by("F12", "egascene-0002.png");
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 350);
  EXPECT_EQ(first.per_x, 48u) << "pixels 1 : 1.37, as pHYs";
  EXPECT_EQ(first.per_y, 35u);
  EXPECT_TRUE(first.indices == scene_at_rest());
  EXPECT_TRUE(second.indices == scene_after_f1());
  ending_key("Escape");
  expect_ends_cleanly();
  // The folder named, since a user may not know where the program was started.
  const std::string in = " in " + fs::canonical(dir.path()).string();
  EXPECT_EQ(program->errors(), "egascene: saved egascene-0001.png" + in + " (640 x 350)\n"
                               "egascene: saved egascene-0002.png" + in + " (640 x 350)\n");
}

// Shift+F12: 640 x 480 with square pixels, for viewers that ignore pHYs;
// output row r is page row r * 350 / 480, every page row kept.
TEST_F(Window, ShiftF12SavesASquarePixelPicture) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  const xtest::Png square = saved_by("shift+F12", "egascene-square-0001.png");
  ASSERT_EQ(square.width, 640);
  ASSERT_EQ(square.height, 480);
  EXPECT_EQ(square.per_x, square.per_y) << "square pixels";
  const auto &page = scene_at_rest();
  for (int r = 0; r < 480; r++) {
    ASSERT_TRUE(std::equal(square.indices.begin() + r * 640, square.indices.begin() + (r + 1) * 640,
                           page.begin() + (r * 350 / 480) * 640))
        << "row " << r;
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/egascene-0001.png")) << "Shift+F12 saves only the square picture";
  ending_key("Escape");
  expect_ends_cleanly();
  EXPECT_EQ(program->errors(), "egascene: saved egascene-square-0001.png in " + fs::canonical(dir.path()).string() + " (640 x 480)\n");
}

// A picture that cannot be written is said so, and the program goes on: its
// directory is removed under it.
TEST_F(Window, F12WhereNoFileCanBeWrittenSaysSo) {
  const std::string gone = dir.path() + "/gone";
  fs::create_directory(gone);
  fs::copy_file(EGASCENE_DRIVER_FILE, gone + "/EGAVGA.BGI");
  start({}, gone);
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  fs::remove_all(gone);
  key("F12");
  EXPECT_EQ(xtest::wait_for_title(screen, id, "egascene: could not save egascene-0001.png"), "");
  key("F1");
  EXPECT_EQ(wait_for_picture(scene_after_f1()), "") << "still running";
  ending_key("Escape");
  expect_ends_cleanly();
  EXPECT_EQ(program->errors().rfind("egascene: egascene-0001.png: ", 0), 0u) << program->errors();
  EXPECT_EQ(program->errors().find('\n'), program->errors().size() - 1) << "one line";
}

TEST_F(Window, ResizedShowsTheFourByThreePictureBetweenBlackBars) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  struct Resize {
    int w, h, x0, y0, pw, ph;  // window, and where the picture lies in it
  };
  for (Resize r : {Resize{1000, 500, 167, 0, 666, 500}, Resize{700, 900, 0, 187, 700, 525}}) {
    ASSERT_EQ(xtest::run({"xdotool", "windowsize", id, std::to_string(r.w), std::to_string(r.h)}, {screen.env()})
                  .status,
              0);
    EXPECT_EQ(wait_for_area(r.w, r.h, r.x0, r.y0, r.pw, r.ph, scene_at_rest()), "") << r.w << "x" << r.h;
  }
  ending_key("Escape");
  expect_ends_cleanly();
}

struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
  bool operator==(const Geometry &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Geometry &g) {
  return o << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}

// The window's place on the screen and its size, as the X server has them.
Geometry geometry(const VirtualScreen &screen, const std::string &id) {
  std::string text = xtest::run({"xwininfo", "-id", id}, {screen.env()}).out;
  auto field = [&](const std::string &name) {
    std::size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
  };
  return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

std::string wait_for_geometry(const VirtualScreen &screen, const std::string &id, Geometry want) {
  Geometry seen;
  auto deadline = Clock::now() + kPatience;
  do {
    seen = geometry(screen, id);
    if (seen == want) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  std::ostringstream o;
  o << "window at " << seen;
  return o.str();
}

// With no window manager to ask, full screen is the window covering the
// screen from its corner: the whole picture between bars, nothing cut.
TEST_F(Window, F11WithoutAWindowManagerCoversTheScreenAndComesBack) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  Geometry before = geometry(screen, id);
  EXPECT_EQ(before, (Geometry{0, 32, 1280, 960})) << "centred on the 1280 x 1024 screen";
  key("F11");
  EXPECT_EQ(wait_for_geometry(screen, id, {0, 0, 1280, 1024}), "");
  EXPECT_EQ(wait_for_area(1280, 1024, 0, 32, 1280, 960, scene_at_rest()), "") << "full screen";
  key("F11");
  EXPECT_EQ(wait_for_geometry(screen, id, before), "") << "back where it was";
  EXPECT_EQ(wait_for_area(1280, 960, 0, 0, 1280, 960, scene_at_rest()), "") << "back to the window";
  ending_key("Escape");
  expect_ends_cleanly();
}

// Asked to start full screen with no window manager, the window covers the
// screen from the first picture, as F11 would make it.
TEST_F(Window, StartsCoveringTheScreenWhenAskedWithoutAWindowManager) {
  start({"EGASCENE_FULLSCREEN=on"});
  EXPECT_EQ(wait_for_geometry(screen, id, {0, 0, 1280, 1024}), "");
  EXPECT_EQ(wait_for_area(1280, 1024, 0, 32, 1280, 960, scene_at_rest()), "") << "full screen";
  ending_key("Escape");
  expect_ends_cleanly();
}

struct Desktop {
  int w, h;      // the screen
  int pw, ph;    // the first window: whole steps that fit with the frame
};

class WindowFramed : public Window, public testing::WithParamInterface<Desktop> {
 protected:
  WindowFramed() : Window(GetParam().w, GetParam().h) {}
};

// Under a window manager the first window and its frame fit the screen: on
// 1280 x 1024 the 1280-wide window plus a frame would not.
TEST_P(WindowFramed, FirstWindowFitsTheScreenWithItsFrame) {
  Process manager("/usr/bin/openbox", dir.path(), xtest::desktop_env({screen.env()}));
  ASSERT_TRUE(wait_for_window_manager());
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  Geometry g = geometry(screen, id);
  EXPECT_EQ(g.w, GetParam().pw);
  EXPECT_EQ(g.h, GetParam().ph);
  std::string extents = xtest::run({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}, {screen.env()}).out;
  int left = 0, right = 0, top = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom), 4)
      << extents;
  EXPECT_GT(left + right + top + bottom, 0) << "the manager put a frame round it";
  EXPECT_GE(g.x - left, 0);
  EXPECT_GE(g.y - top, 0);
  EXPECT_LE(g.x + g.w + right, GetParam().w);
  EXPECT_LE(g.y + g.h + bottom, GetParam().h);
  ending_key("Escape");
  expect_ends_cleanly();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFramed,
                         testing::Values(Desktop{1280, 1024, 640, 480}, Desktop{1600, 1080, 1280, 960}),
                         [](const auto &info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Full screen needs a window manager; this test runs one, on a wide screen
// with room for the first window and its frame.
class WindowManaged : public Window {
 protected:
  WindowManaged() : Window(1600, 1080) {}
};

TEST_F(WindowManaged, F11AndAltEnterToggleFullScreenWithBlackBars) {
  Process manager("/usr/bin/openbox", dir.path(), xtest::desktop_env({screen.env()}));
  ASSERT_TRUE(wait_for_window_manager());
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  int w = last.width, h = last.height;
  // The 1600 x 1080 screen: the picture is 1440 x 1080 with bars of 80 columns.
  key("F11");
  EXPECT_EQ(wait_for_area(1600, 1080, 80, 0, 1440, 1080, scene_at_rest()), "") << "F11";
  key("F11");
  EXPECT_EQ(wait_for_area(w, h, 0, 0, w, h, scene_at_rest()), "") << "back to the window";
  key("alt+Return");
  EXPECT_EQ(wait_for_area(1600, 1080, 80, 0, 1440, 1080, scene_at_rest()), "") << "Alt+Enter";
  ending_key("Escape");
  expect_ends_cleanly();
}

// The overlay with a window manager or without: shown and hidden, the window
// gets exactly its size and place back; in full screen the panel takes its
// room inside and the window keeps covering the screen.
class WindowOverlay : public Window, public testing::WithParamInterface<bool> {
 protected:
  WindowOverlay() : Window(1920, 1080) {}
  void SetUp() override {
    Window::SetUp();
    if (!GetParam()) return;
    manager = std::make_unique<Process>("/usr/bin/openbox", dir.path(), xtest::desktop_env({screen.env()}));
    ASSERT_TRUE(wait_for_window_manager());
  }

  // Until the window is `want` with the panel's text and map in it.
  std::string wait_for_panel(Geometry want) {
    auto deadline = Clock::now() + kPatience;
    std::string why;
    do {
      const Geometry g = geometry(screen, id);
      const Image shot = xtest::capture(screen, id);
      const window::Rect p = window::split(shot.width, shot.height, true).panel;
      int ink = 0;
      for (int y = p.y; y < p.y + p.h; y++)
        for (int x = p.x; x < p.x + p.w; x++) ink += shot.at(x, y) != 0 && shot.at(x, y) != 0x141414;
      std::ostringstream o;
      o << "window at " << g << ", " << ink << " pixels of ink in the panel";
      why = o.str();
      if ((want.w == 0 || g == want) && ink > 2000) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return why;
  }

  std::unique_ptr<Process> manager;
};

TEST_P(WindowOverlay, ShownAndHiddenTheWindowGetsItsSizeAndPlaceBack) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  const Geometry before = geometry(screen, id);
  for (int round = 1; round <= 2; round++) {
    key("shift+F11");
    ASSERT_EQ(wait_for_panel({}), "") << round;
    const Geometry with = geometry(screen, id);
    EXPECT_GT(with.w, before.w) << "the window grows by the panel";
    EXPECT_EQ(with.h, before.h);
    key("shift+F11");
    EXPECT_EQ(wait_for_geometry(screen, id, before), "") << "round " << round;
  }
  ending_key("Escape");
  expect_ends_cleanly();
}

TEST_P(WindowOverlay, InFullScreenThePanelTakesItsRoomInside) {
  start();
  ASSERT_EQ(wait_for_picture(scene_at_rest()), "");
  const Geometry before = geometry(screen, id), full{0, 0, 1920, 1080};
  key("F11");
  ASSERT_EQ(wait_for_geometry(screen, id, full), "");
  key("shift+F11");
  EXPECT_EQ(wait_for_panel(full), "");
  key("shift+F11");
  EXPECT_EQ(wait_for_picture(scene_at_rest()), "") << "the overlay gone";
  EXPECT_EQ(geometry(screen, id), full);
  key("F11");
  EXPECT_EQ(wait_for_geometry(screen, id, before), "") << "back where it was";
  ending_key("Escape");
  expect_ends_cleanly();
}

// A screen with no room for the panel beside the first window: the window
// keeps its size, the panel lies over the picture's right part, and the rest
// of the picture is as it was.
TEST_F(Window, OverlayOnAScreenWithNoRoomLiesOverThePicture) {
  VirtualScreen small(640, 480);
  std::vector<std::string> env = {small.env()};
  program = std::make_unique<Process>(EGASCENE_BINARY, dir.path(), xtest::desktop_env(env), dir.path());
  const std::string window = xtest::find_window(small, "egascene");
  ASSERT_FALSE(window.empty()) << program->output();
  const Geometry before = geometry(small, window);
  ASSERT_EQ(before, (Geometry{0, 0, 640, 480}));
  Image still;
  auto deadline = Clock::now() + kPatience;
  do {
    still = xtest::capture(small, window);
  } while (xtest::mismatches(still, 0, 0, 640, 480, scene_at_rest()) != 0 && Clock::now() < deadline);
  ASSERT_EQ(xtest::mismatches(still, 0, 0, 640, 480, scene_at_rest()), 0);
  ASSERT_EQ(xtest::run({"xdotool", "key", "--window", window, "shift+F11"}, {small.env()}).status, 0);
  const window::Split split = window::split(640, 480, true);
  ASSERT_EQ(split.placement, window::Placement::over);
  int ink = 0;
  Image with;
  deadline = Clock::now() + kPatience;
  do {
    with = xtest::capture(small, window);
    ink = 0;
    for (int y = 0; y < 480; y++)
      for (int x = split.panel.x; x < 640; x++) ink += with.at(x, y) != still.at(x, y);
  } while (ink < 2000 && Clock::now() < deadline);
  EXPECT_GE(ink, 2000) << "the panel over the picture";
  EXPECT_EQ(geometry(small, window), before) << "the window keeps its size";
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < split.panel.x; x++) ASSERT_EQ(with.at(x, y), still.at(x, y)) << x << "," << y;
  xtest::run({"xdotool", "key", "--window", window, "Escape"}, {small.env()});
  EXPECT_EQ(program->wait(15), 0) << program->output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowOverlay, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "WithOpenbox" : "Bare"); });

// Started full screen, as F11 would make it; F11 brings the window back.
TEST_F(WindowManaged, StartsFullScreenWhenAskedAndF11LeavesIt) {
  Process manager("/usr/bin/openbox", dir.path(), xtest::desktop_env({screen.env()}));
  ASSERT_TRUE(wait_for_window_manager());
  start({"EGASCENE_FULLSCREEN=on"});
  EXPECT_EQ(wait_for_area(1600, 1080, 80, 0, 1440, 1080, scene_at_rest()), "") << "full screen from the first picture";
  key("F11");
  EXPECT_EQ(wait_for_area(1280, 960, 0, 0, 1280, 960, scene_at_rest()), "") << "the window of a plain start";
  ending_key("Escape");
  expect_ends_cleanly();
}

// A start-up error ends before the first page: the window never appears.
TEST(WindowStartUp, ErrorShowsNoWindow) {
  VirtualScreen screen;
  TempDir dir;  // no driver file in it
  LoneProgram lone(EGASCENE_BINARY);  // nor beside it
  xtest::MapWatcher watcher(screen);
  Process program(lone.path(), dir.path(), xtest::desktop_env({screen.env()}));
  EXPECT_EQ(program.wait(15), 1);
  EXPECT_EQ(program.output(), "Graphics Error:Device driver file not found (EGAVGA.BGI)\n");
  xtest::MapWatcher::Counts seen = watcher.counts();
  EXPECT_GE(seen.created, 1) << "the window back-end started";
  EXPECT_EQ(seen.mapped, 0);
}

struct NoDisplay {
  const char *name;
  std::vector<std::string> env;
  bool with_screen;
};

class WithoutDisplay : public testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutDisplay, HardwareNotDetectedAndStatusOne) {
  std::unique_ptr<VirtualScreen> screen;
  std::vector<std::string> env = GetParam().env;
  if (GetParam().with_screen) {
    screen = std::make_unique<VirtualScreen>();
    env.push_back(screen->env());
  }
  TempDir dir;
  fs::copy_file(EGASCENE_DRIVER_FILE, dir.path() + "/EGAVGA.BGI");
  Process program(EGASCENE_BINARY, dir.path(), xtest::desktop_env(env));
  EXPECT_EQ(program.wait(15), 1);
  EXPECT_EQ(program.output(), "Graphics Error:Graphics hardware not detected\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutDisplay,
    testing::Values(NoDisplay{"NoDisplayAtAll", {}, false},
                    NoDisplay{"ServerNotThere", {"DISPLAY=:" + std::to_string(900 + getpid() % 90)}, false},
                    NoDisplay{"OffscreenDriver", {"SDL_VIDEODRIVER=offscreen"}, true},
                    NoDisplay{"DummyDriver", {"SDL_VIDEODRIVER=dummy"}, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
