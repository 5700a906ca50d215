// The study tools in a window on a virtual X server: Pause holds the picture
// and swallows the key that ends it, a step is one frame and keys typed while
// stepping act at the next one, the overlay sits beside the page and leaves
// it alone, and a key lost to the full buffer beeps.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/keyboard/key_policy.h"
#include "platform/window/overlay_panel.h"
#include "session/key_script.h"
#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using xtest::Image;

constexpr auto kPatience = std::chrono::seconds(15);
// Long enough for the program to have taken any key sent before it, on a
// loaded machine too.
constexpr auto kSettle = std::chrono::milliseconds(500);

void settle() { std::this_thread::sleep_for(kSettle); }

// The picture as drawn headless, after `frames` frames with `keys` typed
// before frame 3: from rest, as the live program is when a test starts.
std::vector<std::uint8_t> page_after(int frames, int key_count = 0, std::uint16_t key = keys::kUp) {
  std::vector<xtest::KeyAt> keys(static_cast<std::size_t>(key_count), xtest::KeyAt{3, key});
  return xtest::expected_page(frames, keys);
}

class StudyWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "egascene-study-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir_ = pattern;
    fs::copy_file(EGASCENE_DRIVER_FILE, dir_ + "/EGAVGA.BGI");
  }
  void TearDown() override {
    // Held or paused, Esc would wait or be swallowed: end it as a desktop does.
    if (program_ && program_->wait(0) < 0) {
      kill(program_->pid(), SIGTERM);
      EXPECT_EQ(program_->wait(15), 0) << program_->output();
    }
    program_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void start(const std::vector<std::string> &extra = {}) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp", screen_.env()};
    const char *asan = getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "fast_unwind_on_malloc=0");
    env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" EGASCENE_LEAK_SUPPRESSIONS);
    if (const char *ubsan = getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
    env.insert(env.end(), extra.begin(), extra.end());
    program_ = std::make_unique<xtest::Process>(EGASCENE_BINARY, dir_, env);
    id_ = xtest::find_window(screen_, "egascene");
    ASSERT_FALSE(id_.empty()) << "no window; the program wrote: " << program_->output();
  }

  void key(const std::string &names) {
    std::vector<std::string> argv = {"xdotool", "key", "--window", id_};
    for (std::size_t at = 0; at < names.size();) {
      std::size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      if (end > at) argv.push_back(names.substr(at, end - at));
      at = end + 1;
    }
    xtest::Output o = xtest::run(argv, {screen_.env()});
    ASSERT_EQ(o.status, 0) << names << ": " << o.out;
  }

  // The window now, and where the picture lies in it.
  Image capture(window::Rect *picture, bool overlay) {
    Image image = xtest::capture(screen_, id_);
    *picture = window::split(image.width, image.height, overlay).picture;
    return image;
  }

  // "" when the window shows `page` (with the overlay's panel or without),
  // else what differs; `image` gets the capture.
  std::string shows(const std::vector<std::uint8_t> &page, bool overlay, Image *image = nullptr) {
    window::Rect r;
    Image shot = capture(&r, overlay);
    if (image) *image = shot;
    if (r.w == 0) return "no window picture";
    std::string first;
    int bad = xtest::mismatches(shot, r.x, r.y, r.w, r.h, page, &first);
    return bad == 0 ? "" : std::to_string(bad) + " page pixels differ (" + first + ")";
  }

  std::string wait_for(const std::vector<std::uint8_t> &page, bool overlay = false) {
    std::string why;
    auto deadline = Clock::now() + kPatience;
    do {
      why = shows(page, overlay);
      if (why.empty()) return why;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return why;
  }

  // Wide enough for the first window and its panel beside it.
  xtest::VirtualScreen screen_{1920, 1080};
  std::string dir_;
  std::unique_ptr<xtest::Process> program_;
  std::string id_;
};

bool same_pixels(const Image &a, const Image &b) { return a.width == b.width && a.height == b.height && a.rgb == b.rgb; }

TEST_F(StudyWindow, PauseHoldsThePictureAndTheKeyThatEndsItIsSwallowed) {
  start();
  const auto rest = page_after(2);
  ASSERT_EQ(wait_for(rest), "");
  // Paused at rest, Left ends the pause and goes nowhere: the cursor does
  // not turn, and the next Left turns it.
  key("Pause");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene: paused (the next key resumes)"), "");
  key("Left");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene"), "") << "the key ended the pause";
  settle();
  EXPECT_EQ(shows(rest, false), "") << "the key that ended the pause was taken";
  key("Left");
  EXPECT_EQ(wait_for(page_after(4, 1, keys::kLeft)), "") << "after the pause, keys reach the program";

  // Driving, every frame moves the picture; paused, nothing moves.
  key("Up Up Up Up Up");
  settle();
  key("Pause");
  settle();
  Image first, later;
  ASSERT_EQ(shows(rest, false, &first).empty(), false) << "driving";
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  shows(rest, false, &later);
  EXPECT_TRUE(same_pixels(first, later)) << "a frame ran while paused";
  // Pause again: the program runs on.
  key("Pause");
  auto deadline = Clock::now() + kPatience;
  do {
    shows(rest, false, &later);
  } while (same_pixels(first, later) && Clock::now() < deadline);
  EXPECT_FALSE(same_pixels(first, later)) << "Pause again resumes";
}

TEST_F(StudyWindow, EachStepIsOneFrameAndKeysTypedMeanwhileActAtTheNext) {
  start();
  ASSERT_EQ(wait_for(page_after(2)), "");
  // Scroll Lock holds the program; the speed-ups wait in the buffer.
  key("Scroll_Lock");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene: held (Scroll Lock: one frame)"), "");
  settle();
  key("Up Up Up");
  settle();
  ASSERT_EQ(shows(page_after(2), false), "") << "no frame ran while stepping";
  // Each step is the next frame of the same keys run headless: one speed-up
  // read a frame, then the cursor driving on.
  for (int frame = 3; frame <= 6; frame++) {
    key("Scroll_Lock");
    EXPECT_EQ(wait_for(page_after(frame, 3)), "") << "frame " << frame;
    settle();
    EXPECT_EQ(shows(page_after(frame, 3), false), "") << "one step ran more than frame " << frame;
  }
  // Alt+F12 steps as Scroll Lock does, and the pace keys keep the hold.
  key("alt+F12");
  EXPECT_EQ(wait_for(page_after(7, 3)), "");
  key("ctrl+F11");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene: 35 frames/s"), "");
  key("ctrl+F12 ctrl+F12");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene: 140 frames/s"), "");
  EXPECT_EQ(xtest::wait_for_title(screen_, id_, "egascene: held (Scroll Lock: one frame)"), "") << "after a moment";
  EXPECT_EQ(shows(page_after(7, 3), false), "") << "still held";
}

// Pixels in the panel that are neither its background nor black: its text
// and its map.
int panel_ink(const Image &image) {
  window::Rect p = window::split(image.width, image.height, true).panel;
  int ink = 0;
  for (int y = p.y; y < p.y + p.h; y++)
    for (int x = p.x; x < p.x + p.w; x++) {
      std::uint32_t c = image.at(x, y);
      ink += c != 0 && c != 0x141414;
    }
  return ink;
}

// The key words of a recording, each with the frame that first sees it.
std::vector<std::pair<std::int64_t, std::uint16_t>> keys_at_frames(const std::string &script) {
  const replay::ScriptCheck check = replay::check_key_script(script);
  EXPECT_TRUE(check.ok) << replay::describe(check);
  std::vector<std::pair<std::int64_t, std::uint16_t>> keys;
  replay::StepReader steps(script);
  replay::Step step;
  std::int64_t frame = 1;
  while (check.ok && steps.next(&step)) {
    for (std::int64_t k = 0; k < step.frames; k++, frame++)
      for (int i = 0; i < step.key_count; i++) keys.emplace_back(frame, step.keys[i]);
  }
  return keys;
}

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Held and stepped, the program runs exactly the frames it is given, and its
// recording and trace say so: the keys typed while it was held are seen by
// the next frames, the holds add none, and egascene-replay of the recording
// gives the live trace byte for byte, pace changes and all.
TEST_F(StudyWindow, HoldsAndStepsLeaveTheRecordingAndTheTraceExact) {
  const std::string record = dir_ + "/run.keys", trace = dir_ + "/live.jsonl";
  start({"EGASCENE_RECORD=" + record, "EGASCENE_TRACE=" + trace});
  ASSERT_EQ(wait_for(page_after(2)), "");
  key("Scroll_Lock");
  ASSERT_EQ(xtest::wait_for_title(screen_, id_, "egascene: held (Scroll Lock: one frame)"), "");
  key("Up");
  settle();
  key("Scroll_Lock Scroll_Lock Scroll_Lock");
  ASSERT_EQ(wait_for(page_after(5, 1)), "") << "three frames, the first with the speed-up";
  key("ctrl+F11 ctrl+F11 ctrl+F12");
  key("Left");
  settle();
  key("Scroll_Lock Scroll_Lock");
  ASSERT_EQ(wait_for(xtest::expected_page(7, {{3, keys::kUp}, {6, keys::kLeft}})), "");
  key("Escape");
  settle();
  // xdotool may find the window gone once the key is sent: its status says nothing.
  xtest::run({"xdotool", "key", "--window", id_, "Scroll_Lock"}, {screen_.env()});
  ASSERT_EQ(program_->wait(15), 0) << "Esc read by the step after it";

  const auto keys = keys_at_frames(read_text(record));
  ASSERT_EQ(keys.size(), 3u) << read_text(record);
  const std::int64_t first = keys[0].first;
  EXPECT_EQ(keys[0].second, 0x48E0);  // the grey Up, as stored
  EXPECT_EQ(keys[1], std::make_pair(first + 3, std::uint16_t{0x4BE0})) << "three steps between Up and Left";
  EXPECT_EQ(keys[2], std::make_pair(first + 5, std::uint16_t{keys::kEsc})) << "two more to Esc";
  const std::string live = read_text(trace);
  EXPECT_EQ(std::count(live.begin(), live.end(), '\n'), first + 6) << "frame 0 and every frame to the Esc frame";
  const std::string replayed = dir_ + "/replay.jsonl";
  ASSERT_EQ(xtest::run({"sh", "-c", "cd \"$1\" && exec \"$2\" --keys-file \"$3\" --trace \"$4\"", "sh", dir_,
                        EGASCENE_REPLAY, record, replayed})
                .status,
            0);
  EXPECT_EQ(read_text(replayed), live);
}

TEST_F(StudyWindow, OverlayBesideThePictureLeavesThePageAsItIs) {
  start();
  const auto rest = page_after(2);
  ASSERT_EQ(wait_for(rest), "");
  Image before = xtest::capture(screen_, id_);
  key("shift+F11");
  ASSERT_EQ(wait_for(rest, true), "") << "the picture beside the panel";
  Image with = xtest::capture(screen_, id_);
  EXPECT_GT(with.width, before.width) << "the window grows by the panel";
  EXPECT_EQ(window::split(with.width, with.height, true).picture.h, before.height) << "and the picture keeps its size";
  EXPECT_GT(panel_ink(with), 2000) << "text and map in the panel";
  // F12 saves the page, not the window.
  key("F12");
  const std::string saved = dir_ + "/egascene-0001.png";
  ASSERT_TRUE(xtest::wait_for_file(saved));
  xtest::Png png = xtest::read_png(saved);
  EXPECT_EQ(png.width, 640);
  EXPECT_TRUE(png.indices == rest) << "the saved picture is the bare page";
  key("shift+F11");
  EXPECT_EQ(wait_for(rest, false), "") << "the overlay gone";
  EXPECT_EQ(program_->errors(), "egascene: saved egascene-0001.png in " + fs::canonical(dir_).string() + " (640 x 350)\n");
}

TEST_F(StudyWindow, WithoutItsFontTheOverlayShowsTheMapAndSaysWhy) {
  start({"EGASCENE_FONT=/nonexistent/font.ttf"});
  ASSERT_EQ(wait_for(page_after(2)), "");
  key("shift+F11");
  ASSERT_EQ(wait_for(page_after(2), true), "");
  Image with = xtest::capture(screen_, id_);
  EXPECT_GT(panel_ink(with), 500) << "the map";
  EXPECT_EQ(program_->errors(),
            "egascene: the overlay shows its map alone: /nonexistent/font.ttf: Couldn't open /nonexistent/font.ttf\n");
}

// SDL's disk audio driver writes what would be played to a file: the test's
// loudspeaker.
struct Beeping {
  const char *name;
  const char *setting;  // EGASCENE_BEEP
  bool beeps;
};

class StudyBeep : public StudyWindow, public testing::WithParamInterface<Beeping> {};

bool has_sound(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char *>(&sample), sizeof sample))
    if (sample != 0) return true;
  return false;
}

TEST_P(StudyBeep, AKeyLostToTheFullBufferBeepsUnlessTurnedOff) {
  const std::string speaker = dir_ + "/speaker.raw";
  start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + speaker, std::string("EGASCENE_BEEP=") + GetParam().setting});
  ASSERT_EQ(wait_for(page_after(2)), "");
  // Held, the program takes no key: fifteen fill the buffer.
  key("Scroll_Lock");
  settle();
  key("a b c d e f g h i j k l m n o");
  settle();
  EXPECT_FALSE(fs::exists(speaker)) << "no key lost, no sound";
  key("p");
  bool sounded = false;
  auto deadline = Clock::now() + (GetParam().beeps ? kPatience : std::chrono::seconds(1));
  while (!sounded && Clock::now() < deadline) {
    sounded = has_sound(speaker);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(sounded, GetParam().beeps);
}

INSTANTIATE_TEST_SUITE_P(Settings, StudyBeep,
                         testing::Values(Beeping{"On", "on", true}, Beeping{"Off", "off", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
