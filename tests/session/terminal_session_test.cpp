// A session in the terminal, typed into a tmux pane: the recording replays to
// the live run's trace, byte for byte, and the pane's last picture is the
// replay's last one, in cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/ega_palette.h"
#include "platform/terminal/cell_picture.h"
#include "tests/harness.h"
#include "tests/replay/replay_support.h"
#include "tests/terminal/tmux_pane.h"

namespace {

using harness::read_file;
using screen_model::Screen;

screen_model::Colour ega_colour(int index) {
  return screen_model::rgb(ega::kPalette[index][0], ega::kPalette[index][1], ega::kPalette[index][2]);
}

// The cells of the pane's picture that do not show `pixels` as the terminal
// display reduces them.
int cells_differing(const Screen &s, const std::vector<std::uint8_t> &pixels, std::string *first) {
  const terminal::Layout layout = terminal::fit_picture(s.cols(), s.rows());
  terminal::CellPicture picture(640, 350);
  picture.set_layout(layout);
  picture.reduce(pixels.data());
  int bad = 0;
  for (int r = 0; r < layout.height; r++) {
    for (int c = 0; c < layout.width; c++) {
      const std::uint8_t cell = picture.cells()[r * layout.width + c];
      const int row = layout.top + r, col = layout.left + c;
      if (s.top(row, col) == ega_colour(terminal::cell_top(cell)) &&
          s.bottom(row, col) == ega_colour(terminal::cell_bottom(cell)))
        continue;
      if (bad++ == 0) *first = "cell " + std::to_string(row) + "," + std::to_string(col);
    }
  }
  return bad;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(TerminalSession, ATypedSessionReplaysToItsTraceAndItsLastPicture) {
  harness::TempDir dir;
  const std::string record = dir.file("typed.keys"), trace = dir.file("live.jsonl");
  tmux_pane::Pane pane(80, 24, dir.path(), {"COLORTERM=truecolor"});
  pane.run(std::string("cd ") + EGASCENE_BUILD_DIR + "; EGASCENE_DISPLAY=terminal EGASCENE_FPS=10 EGASCENE_RECORD=" +
           record + " EGASCENE_TRACE=" + trace + " " + EGASCENE_BINARY + "; echo status=$?");
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return s.top(14, 8) == ega_colour(1); })) << "no picture";
  for (const char *key : {"F1", "Left", "Right", "?", "PPage"}) {
    pane.keys({key});
    pause(250);
  }
  pane.keys(std::vector<std::string>(20, "Up"));
  pause(2000);
  for (int burst = 0; burst < 3; burst++) {
    pane.keys(std::vector<std::string>(10, "Down"));
    pause(1500);
  }
  const Screen last = pane.capture();
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return tmux_pane::status_line(s) >= 0; }, 20));
  EXPECT_EQ(pane.capture().text(tmux_pane::status_line(pane.capture())), "status=0");

  const std::string live = read_file(trace), recording = read_file(record);
  ASSERT_NE(live.find("\"quit\": true"), std::string::npos);
  const harness::ProcessResult r = replay_test::run_replay(
      {"--keys-file", record, "--trace", dir.file("replay.jsonl"), "--png", dir.file("replay.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("replay.jsonl")), live) << recording;
  EXPECT_NE(recording.find("{"), std::string::npos) << "the bursts came as groups:\n" << recording;
  std::string first;
  EXPECT_EQ(cells_differing(last, replay_test::read_png(dir.file("replay.png")).pixels, &first), 0) << first;
}

// A script played in the terminal, keys typed over it, the run ending with
// it: the frames are the replay tool's.
TEST(TerminalSession, APlayedScriptIgnoresWhatIsTypedAndEndsWithIt) {
  harness::TempDir dir;
  const std::string script = dir.file("play.keys"), trace = dir.file("live.jsonl");
  harness::write_file(script, "Up*3 wait:10 {Left F1 Left} wait:20 Down*2 wait:30\n");
  tmux_pane::Pane pane(80, 24, dir.path());
  pane.run(std::string("cd ") + EGASCENE_BUILD_DIR + "; EGASCENE_DISPLAY=terminal EGASCENE_FPS=20 " + EGASCENE_BINARY +
           " --play-then-quit " + script + " --trace " + trace + "; echo status=$?");
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return s.top(14, 8) == screen_model::indexed(4); })) << "no picture";
  for (const char *key : {"F2", "Right", "Up", "?"}) pane.keys({key});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return tmux_pane::status_line(s) >= 0; }, 20));
  EXPECT_EQ(pane.capture().text(tmux_pane::status_line(pane.capture())), "status=0");
  const harness::ProcessResult r = replay_test::run_replay({"--keys-file", script, "--trace", dir.file("replay.jsonl")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(trace), read_file(dir.file("replay.jsonl")));
}

// The history's keys in the terminal: a drive started held at its end
// (--seek), Alt+PgUp and Alt+Left show the replay's pictures of the frames
// they lead to, a program key branches there; the recording replays to the
// live trace, which keeps the drive's frames up to the branch alone.
TEST(TerminalSession, MovesThroughTheHistoryShowItsFramesAndABranchRecordsTheFinalTimeline) {
  harness::TempDir dir;
  const std::string script = dir.file("drive.keys"), record = dir.file("run.keys"), trace = dir.file("live.jsonl");
  harness::write_file(script, "Up*5 wait:100 Left*10 wait:100 F1*5 wait:80\n");  // 300 frames
  auto picture_of = [&](int frame) {
    const std::string png = dir.file("frame.png");
    const harness::ProcessResult r = replay_test::run_replay(
        {"--keys-file", script, "--from", std::to_string(frame), "--frames", std::to_string(frame), "--png", png});
    EXPECT_EQ(r.status, 0) << r.err;
    return replay_test::read_png(png).pixels;
  };
  auto shown = [](const std::vector<std::uint8_t> &pixels) {
    return [pixels](const Screen &s) {
      std::string first;
      return cells_differing(s, pixels, &first) == 0;
    };
  };
  tmux_pane::Pane pane(80, 24, dir.path(), {"COLORTERM=truecolor"});
  pane.run(std::string("cd ") + EGASCENE_BUILD_DIR + "; EGASCENE_DISPLAY=terminal EGASCENE_FPS=70 " + EGASCENE_BINARY +
           " --play " + script + " --seek 300 --record " + record + " --trace " + trace + "; echo status=$?");
  ASSERT_TRUE(pane.wait_for(shown(picture_of(300)))) << "not held at the drive's last frame";
  pane.keys({"M-PPage"});
  ASSERT_TRUE(pane.wait_for(shown(picture_of(230)))) << "Alt+PgUp";
  pane.keys({"M-Left", "M-Left"});
  ASSERT_TRUE(pane.wait_for(shown(picture_of(228)))) << "Alt+Left";
  pane.keys({"Down"});  // ends the pause, swallowed: the run goes on from frame 228
  pause(300);
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for([](const Screen &s) { return tmux_pane::status_line(s) >= 0; }, 20));
  EXPECT_EQ(pane.capture().text(tmux_pane::status_line(pane.capture())), "status=0");

  const std::string live = read_file(trace), recording = read_file(record);
  ASSERT_EQ(replay_test::run_replay({"--keys-file", record, "--trace", dir.file("replay.jsonl")}).status, 0);
  EXPECT_EQ(read_file(dir.file("replay.jsonl")), live) << recording;
  ASSERT_EQ(replay_test::run_replay({"--keys-file", script, "--trace", dir.file("drive.jsonl")}).status, 0);
  const std::vector<std::string> lines = replay_test::lines_of(live),
                                  drive = replay_test::lines_of(read_file(dir.file("drive.jsonl")));
  ASSERT_GT(lines.size(), 230u);
  EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + 229, drive.begin()));
  EXPECT_LT(lines.size(), 301u) << "a frame of the abandoned timeline remains";
}

}  // namespace

// A trace asked for on the terminal the picture is drawn on would tear it:
// the run is refused before the terminal is taken, so before its first frame:
// it ends at once, no key typed, saying why.
TEST(TerminalSession, ATraceOnThePicturesOwnTerminalIsRefusedBeforeTheFirstFrame) {
  harness::TempDir dir;
  for (const char *path : {"-", "/dev/tty", "/dev/stderr"}) {
    tmux_pane::Pane pane(120, 24, dir.path());  // the line whole
    pane.run(std::string("cd ") + EGASCENE_BUILD_DIR + "; EGASCENE_DISPLAY=terminal " + EGASCENE_BINARY + " --trace " +
             path + "; echo status=$?");
    ASSERT_TRUE(pane.wait_for([](const Screen &s) { return tmux_pane::status_line(s) >= 0; }, 20)) << path;
    const Screen s = pane.capture();
    EXPECT_EQ(s.text(tmux_pane::status_line(s)), "status=1") << path;
    const std::string message = std::string("egascene: --trace ") + path +
                                ": the terminal shows the picture there; no trace written (name a file)";
    EXPECT_EQ(tmux_pane::find_line(s, message), tmux_pane::status_line(s) - 1) << path;
  }
}
