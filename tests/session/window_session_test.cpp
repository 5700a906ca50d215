// Sessions in a window on a virtual X server, typed by xdotool as a user
// types: a recording replays to the live run's trace, byte for byte, and to
// its last picture; a played script shows the replay's pictures, whatever
// the user types meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"
#include "tests/replay/replay_support.h"
#include "tests/window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using harness::read_file;

constexpr auto kPatience = std::chrono::seconds(20);

// The largest value of `field` in the trace's lines.
double largest(const std::string &trace, const std::string &field) {
  double most = -1e30;
  const std::string key = "\"" + field + "\": ";
  for (std::size_t at = 0; (at = trace.find(key, at)) != std::string::npos; at += key.size())
    most = std::max(most, std::strtod(trace.c_str() + at + key.size(), nullptr));
  return most;
}

class WindowSession : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(EGASCENE_DRIVER_FILE, dir.file("EGAVGA.BGI")); }

  void start(const std::vector<std::string> &settings) {
    std::vector<std::string> env = {screen.env()};
    env.insert(env.end(), settings.begin(), settings.end());
    program = std::make_unique<xtest::Process>(EGASCENE_BINARY, dir.path(), xtest::desktop_env(env));
    id = xtest::find_window(screen, "egascene");
    ASSERT_FALSE(id.empty()) << "no window; the program wrote: " << program->output() << program->errors();
  }

  // xdotool's own names: Up, question; several at once with no delay.
  void keys(const std::vector<std::string> &names) {
    std::vector<std::string> argv = {"xdotool", "key", "--window", id, "--delay", "0"};
    argv.insert(argv.end(), names.begin(), names.end());
    ASSERT_EQ(xtest::run(argv, {screen.env()}).status, 0);
  }
  void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Waits until the window shows `page` in its 4:3 picture area.
  bool shows(const std::vector<std::uint8_t> &page, std::string *why) {
    auto deadline = Clock::now() + kPatience;
    do {
      const xtest::Image image = xtest::capture(screen, id);
      const int w = image.width, h = image.height, pw = std::min(w, h * 4 / 3), ph = std::min(h, w * 3 / 4);
      if (w > 0 && xtest::mismatches(image, (w - pw) / 2, (h - ph) / 2, pw, ph, page, why) == 0) return true;
      pause(30);
    } while (Clock::now() < deadline);
    return false;
  }

  void end_with_esc() {
    xtest::run({"xdotool", "key", "--window", id, "Escape"}, {screen.env()});  // the window may go before the release
    EXPECT_EQ(program->wait(20), 0) << program->errors();
    EXPECT_EQ(program->output(), "");
  }

  // egascene-replay's trace of `args`, and its pictures where asked for.
  std::string replayed_trace(std::vector<std::string> args) {
    args.insert(args.end(), {"--trace", dir.file("replay.jsonl")});
    const harness::ProcessResult r = replay_test::run_replay(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_file(dir.file("replay.jsonl"));
  }

  xtest::VirtualScreen screen;
  harness::TempDir dir;
  std::unique_ptr<xtest::Process> program;
  std::string id;
};

// Several keys, a burst of 20 that the buffer cuts to 15, the cursor brought
// to rest, F12, Esc.
TEST_F(WindowSession, ATypedSessionReplaysToItsTraceAndItsLastPicture) {
  const std::string record = dir.file("typed.keys"), trace = dir.file("live.jsonl");
  start({"EGASCENE_FPS=10", "EGASCENE_RECORD=" + record, "EGASCENE_TRACE=" + trace});
  std::string why;
  ASSERT_TRUE(shows(xtest::expected_page(2), &why)) << why;
  for (const char *key : {"F1", "Left", "Right", "question", "Prior"}) {
    keys({key});
    pause(250);
  }
  keys(std::vector<std::string>(20, "Up"));
  pause(2000);
  for (int burst = 0; burst < 3; burst++) {
    keys(std::vector<std::string>(10, "Down"));
    pause(1500);
  }
  keys({"F12"});
  const std::string shot = dir.file("egascene-0001.png");
  EXPECT_TRUE(xtest::wait_for_file(shot));
  end_with_esc();

  const std::string live = read_file(trace), recording = read_file(record);
  ASSERT_NE(live.find("\"quit\": true"), std::string::npos);
  EXPECT_EQ(replayed_trace({"--keys-file", record, "--png", dir.file("replay.png")}), live) << recording;
  EXPECT_LT(largest(live, "time"), 1.65) << "the burst must have overflowed the buffer:\n" << recording;
  EXPECT_GT(largest(live, "time"), 1.45) << "and reached the program:\n" << recording;
  const xtest::Png seen = xtest::read_png(shot), replayed = xtest::read_png(dir.file("replay.png"));
  ASSERT_EQ(seen.indices.size(), 640u * 350u);
  EXPECT_TRUE(seen.indices == replayed.indices) << "the last picture shown is the replay's last";
  EXPECT_NE(recording.find("# egascene " EGASCENE_VERSION " recording, display window, 10 frames per second, "),
            std::string::npos);
}

// Static stretches of a played script, each checked on the screen against
// the replay's picture of it; keys typed meanwhile change nothing.
TEST_F(WindowSession, APlayedScriptShowsTheReplaysPicturesWhateverIsTyped) {
  const std::string script = "wait:5 F1 F1 Left wait:60 Up*3 wait:6 Down*4 wait:60 F2 Right Right wait:60\n";
  harness::write_file(dir.file("play.keys"), script);
  const std::string pictures = dir.file("pictures");
  const std::string expected = replayed_trace({"--keys-file", dir.file("play.keys"), "--pngs", pictures});
  const std::string trace = dir.file("live.jsonl");
  start({"EGASCENE_FPS=20", "EGASCENE_PLAY_THEN_QUIT=" + dir.file("play.keys"), "EGASCENE_TRACE=" + trace});
  for (int frame : {60, 120, 180}) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
    const xtest::Png picture = xtest::read_png(pictures + name);
    ASSERT_EQ(picture.indices.size(), 640u * 350u) << name;
    std::string why;
    EXPECT_TRUE(shows(picture.indices, &why)) << "frame " << frame << ": " << why;
    keys({"Up", "Up", "Left", "F1"});  // ignored while the script plays
  }
  EXPECT_EQ(program->wait(30), 0) << program->errors();
  EXPECT_EQ(read_file(trace), expected);
}

// Esc still ends a run while a script plays, at once.
TEST_F(WindowSession, EscEndsARunWhileAScriptPlays) {
  harness::write_file(dir.file("long.keys"), "Up*2 Left wait:100000\n");
  const std::string trace = dir.file("live.jsonl");
  start({"EGASCENE_PLAY=" + dir.file("long.keys"), "EGASCENE_TRACE=" + trace});
  pause(300);
  keys({"F1", "Down"});
  pause(300);
  end_with_esc();
  const std::string live = read_file(trace);
  const std::size_t frames = static_cast<std::size_t>(std::count(live.begin(), live.end(), '\n')) - 1;
  EXPECT_EQ(live.find("\"quit\""), std::string::npos) << "Esc ended the run; the program never read it";
  EXPECT_EQ(replayed_trace({"--keys-file", dir.file("long.keys"), "--frames", std::to_string(frames)}), live);
}

// The frames whose trace line has `field` other than the line before.
std::vector<long> changes(const std::string &trace, const std::string &field) {
  const std::string key = "\"" + field + "\": ", frame_key = "\"frame\": ";
  std::vector<long> frames;
  std::string last;
  for (std::size_t at = 0; at < trace.size();) {
    std::size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(at, end - at);
    at = end + 1;
    const std::size_t v = line.find(key), f = line.find(frame_key);
    if (v == std::string::npos || f == std::string::npos) continue;
    const std::string value = line.substr(v + key.size(), line.find_first_of(",}", v) - v - key.size());
    if (!last.empty() && value != last) frames.push_back(std::strtol(line.c_str() + f + frame_key.size(), nullptr, 10));
    last = value;
  }
  return frames;
}

// At 70 frames a second a still picture lets the window sleep over several
// frames at a time and run them when it wakes: the frames still keep the
// pace, never ahead of it; a key typed over the still picture is read by the
// frame due when it came, not by one after the sleep (how soon its picture
// is seen is bench/process-figures' latency); and the run replays to its
// trace.
TEST_F(WindowSession, OverAStillPictureTheFramesKeepThePaceAndAKeyItsTime) {
  const std::string record = dir.file("still.keys"), trace = dir.file("live.jsonl");
  const auto started = Clock::now();  // before frame 0
  start({"EGASCENE_FPS=70", "EGASCENE_RECORD=" + record, "EGASCENE_TRACE=" + trace});
  std::string why;
  ASSERT_TRUE(shows(xtest::expected_page(2), &why)) << why;
  const auto shown = Clock::now();
  std::vector<Clock::time_point> typed;  // each Left in by then
  for (int i = 0; i < 4; i++) {
    pause(600);  // the picture still
    keys({"Left"});
    typed.push_back(Clock::now());
  }
  pause(600);
  end_with_esc();
  const auto ended = Clock::now();

  const std::string live = read_file(trace), recording = read_file(record);
  EXPECT_EQ(replayed_trace({"--keys-file", record}), live) << recording;
  const auto frames_in = [](Clock::duration d) { return 70 * std::chrono::duration<double>(d).count(); };
  const double frames = largest(live, "frame");
  EXPECT_LE(frames, frames_in(ended - started) + 1) << "ahead of the pace";
  EXPECT_GE(frames, 0.5 * frames_in(ended - shown)) << "the frames slept over were not all run";
  const std::vector<long> turned = changes(live, "cursor_direction");
  ASSERT_EQ(turned.size(), typed.size()) << "each Left turns the cursor once:\n" << recording;
  for (std::size_t i = 0; i < typed.size(); i++) {
    // Frame k begins k periods after frame 0 at the earliest: the first to
    // begin after the key came is at most this one, and two more for a wake
    // that a loaded machine delays.
    EXPECT_LE(turned[i], frames_in(typed[i] - started) + 3) << "Left " << i << " waited past its frame:\n" << recording;
    EXPECT_GE(turned[i], 0.5 * frames_in(typed[i] - shown)) << "Left " << i << ":\n" << recording;
  }
}

// The history's keys reach their moves: a drive of 2,000 frames started
// held at its end (--seek), screenshots after moves back that are the
// replay's pictures of those frames, a branch by a program key, Esc; the
// recording replays to the live trace, which holds the final timeline.
TEST_F(WindowSession, MovesThroughTheHistoryShowItsFramesAndABranchRecordsTheFinalTimeline) {
  const std::string script = "Up*5 wait:400 Left*10 wait:600 F1*5 wait:300 Right*3 wait:677\n";  // 2,000 frames
  harness::write_file(dir.file("drive.keys"), script);
  const std::string record = dir.file("run.keys"), trace = dir.file("live.jsonl"), run = dir.file("run.sh");
  harness::write_file(run, std::string("#!/bin/sh\nexec ") + EGASCENE_BINARY + " --play " + dir.file("drive.keys") +
                               " --seek 2000 --record " + record + " --trace " + trace + "\n");
  fs::permissions(run, fs::perms::owner_all);
  std::vector<std::string> env = {screen.env(), "EGASCENE_FPS=70"};
  program = std::make_unique<xtest::Process>(run, dir.path(), xtest::desktop_env(env));
  id = xtest::find_window(screen, "egascene");
  ASSERT_FALSE(id.empty()) << "no window; the program wrote: " << program->output() << program->errors();

  // Each screenshot against the replay's picture of its frame.
  int shots = 0;
  auto shows_frame = [&](const std::vector<std::string> &moves, int frame) {
    std::vector<std::string> typed = moves;
    typed.push_back("F12");
    keys(typed);
    char name[32];
    std::snprintf(name, sizeof name, "egascene-%04d.png", ++shots);
    ASSERT_TRUE(xtest::wait_for_file(dir.file(name))) << name << "; the program wrote: " << program->errors();
    const std::string expected = dir.file("frame.png");
    const harness::ProcessResult r = replay_test::run_replay({"--keys-file", dir.file("drive.keys"), "--from",
                                                              std::to_string(frame), "--frames", std::to_string(frame),
                                                              "--png", expected});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(xtest::read_png(dir.file(name)).indices == xtest::read_png(expected).indices) << "frame " << frame;
  };
  // Held at the drive's last frame once it has run there unseen.
  const std::string last = dir.file("last.png");
  ASSERT_EQ(replay_test::run_replay({"--keys-file", dir.file("drive.keys"), "--png", last}).status, 0);
  std::string why;
  ASSERT_TRUE(shows(xtest::read_png(last).indices, &why)) << why;
  shows_frame({}, 2000);
  shows_frame({"alt+Prior"}, 1930);
  shows_frame({"alt+Left", "alt+Left", "alt+Left"}, 1927);
  shows_frame({"alt+Insert", "1", "8", "0", "0", "Return"}, 1800);
  shows_frame({"alt+Home", "alt+Next"}, 70);
  shows_frame({"alt+End", "alt+Prior", "alt+Right"}, 1931);
  shows_frame({"alt+Insert", "1", "9", "0", "0", "Return"}, 1900);

  // A program key ends the pause and is swallowed: the run goes on from 1900.
  keys({"Down"});
  pause(300);
  keys({"Left", "Left"});
  pause(300);
  end_with_esc();
  const std::string live = read_file(trace), recording = read_file(record);
  ASSERT_NE(live.find("\"quit\": true"), std::string::npos);
  EXPECT_EQ(replayed_trace({"--keys-file", record}), live) << recording;
  // The frames up to the branch are the drive's; none after it is.
  const std::vector<std::string> lines = replay_test::lines_of(live);
  const std::vector<std::string> drive =
      replay_test::lines_of(replayed_trace({"--keys-file", dir.file("drive.keys")}));
  ASSERT_GT(lines.size(), 1902u);
  EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + 1901, drive.begin()));
  EXPECT_LT(lines.size(), 2001u) << "a frame of the abandoned timeline remains";
}

}  // namespace
