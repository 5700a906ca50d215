// Faults around the running program: its standard output gone when the error
// line is printed, SIGINT, SIGTERM and SIGHUP at seeded random moments, its
// working directory removed under it. It never crashes or hangs; a stop
// signal always ends it through its own shutdown, with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/harness.h"
#include "tests/lone_program.h"
#include "tests/reliability/child.h"
#include "tests/reliability/outcome_checks.h"

namespace {

using harness::TempDir;
using reliability::Child;
using reliability::environment;
using reliability::expect_clean_end;
using reliability::Outcome;
using reliability::sleep_ms;

const std::string kGood = harness::read_file(EGASCENE_DRIVER_FILE);

// The error line goes to an output that fails: the status is still 1 and
// nothing is reported on standard error (the closed case is a start-up test).
TEST(ErrorLine, FailingStandardOutputStillEndsWithStatusOne) {
  const LoneProgram lone(EGASCENE_BINARY);  // no driver file anywhere
  const std::string program = lone.path();
  struct Case {
    const char *what;
    std::string command;
  } cases[] = {
      // The reader is gone before the line is written: EPIPE, or SIGPIPE if not ignored.
      {"broken pipe", "exec 3>&1; (sleep 0.2; " + program + "; echo \"status $?\" >&3) | true"},
      {"full device", "exec " + program + " >/dev/full"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    auto r = harness::run_process({"/bin/sh", "-c", c.command}, dir.path(), environment({"EGASCENE_DISPLAY=headless"}));
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.err, lone.none_found_line(dir.path())) << c.what;
    if (std::string(c.what) == "broken pipe") {
      EXPECT_EQ(r.out, "status 1\n") << c.what;
    } else {
      EXPECT_EQ(r.status, 1) << c.what;
    }
  }
}

struct Started {
  TempDir dir;
  std::unique_ptr<Child> child;
  explicit Started(const std::string &fps, const std::string &binary = EGASCENE_BINARY) {
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    child = std::make_unique<Child>(std::vector<std::string>{binary}, dir.path(),
                                    environment({"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=" + fps}));
  }
};

// From the moment the program catches the stop signals (its first act), any
// moment: during the driver load, the first frames, deep in the loop; paced
// (asleep between frames) or unpaced (always drawing). A second signal right
// after the first changes nothing.
TEST(StopSignals, AtRandomMomentsEndCleanly) {
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<double> moment_ms(0, 120);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int tried = 0;
  for (const char *fps : {"0", "70"}) {
    for (int i = 0; i < 24; i++) {
      int sig = signals[i % 3];
      double at = i < 3 ? 0 : moment_ms(rng);
      Started run(fps);
      ASSERT_TRUE(run.child->wait_until_catching(SIGTERM, 10)) << "the program never set up its stop signals";
      sleep_ms(at);
      run.child->send(sig);
      if (i % 4 == 1) run.child->send(sig == SIGINT ? SIGTERM : SIGINT);
      expect_clean_end(run.child->wait(10),
                       std::string(strsignal(sig)) + " at " + std::to_string(at) + " ms, fps " + fps);
      tried++;
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(tried, 48);
}

// Removing the working directory takes nothing the program still needs: it
// goes on drawing, and still stops cleanly.
TEST(WorkingDirectory, RemovedWhileRunning) {
  for (const char *fps : {"0", "70"}) {
    Started run(fps);
    ASSERT_TRUE(run.child->wait_until_catching(SIGTERM, 10));
    sleep_ms(50);
    std::filesystem::remove_all(run.dir.path());
    ASSERT_FALSE(std::filesystem::exists(run.dir.path()));
    sleep_ms(300);
    EXPECT_TRUE(run.child->running()) << "fps " << fps;
    run.child->send(SIGTERM);
    expect_clean_end(run.child->wait(10), std::string("directory removed, fps ") + fps);
  }
}

// The replay tool writes its trace into the directory it was started in;
// with that directory gone, the trace cannot go into place: it is kept,
// whole, in the state folder, and the line says so.
TEST(WorkingDirectory, RemovedUnderTheReplayToolIsReportedAsAFailure) {
  TempDir dir, state;
  harness::write_file(dir.file("EGAVGA.BGI"), kGood);
  Child replay({EGASCENE_REPLAY, "--keys", "wait:60000", "--trace", "trace.jsonl"}, dir.path(),
               environment({"XDG_STATE_HOME=" + state.path()}));
  sleep_ms(300);
  ASSERT_TRUE(replay.running()) << "the run ended before the directory was removed";
  std::filesystem::remove_all(dir.path());
  Outcome o = replay.wait(60);
  EXPECT_FALSE(o.timed_out);
  EXPECT_TRUE(o.exited) << "ended by signal " << o.signal;
  EXPECT_EQ(o.status, 1);
  const std::string prefix = "egascene-replay: trace.jsonl: No such file or directory; kept in " + state.path() +
                             "/egascene/trace.jsonl.";
  ASSERT_EQ(o.err.rfind(prefix, 0), 0u) << o.err;
  const std::string kept = o.err.substr(o.err.find(" kept in ") + 9, o.err.size() - o.err.find(" kept in ") - 10);
  TempDir again;
  harness::write_file(again.file("EGAVGA.BGI"), kGood);
  Child whole({EGASCENE_REPLAY, "--keys", "wait:60000", "--trace", "trace.jsonl"}, again.path(), environment({}));
  ASSERT_EQ(whole.wait(60).status, 0);
  EXPECT_TRUE(harness::read_file(kept) == harness::read_file(again.file("trace.jsonl"))) << "the kept trace differs";
}

// The replay tool stopped at a random moment while it writes a trace, a
// GIF and a picture: it says so, ends with 130, and leaves no file, whole or
// partial, behind.
TEST(StopSignals, ReplayToolStoppedLeavesNothingBehind) {
  std::mt19937 rng(99);
  for (int i = 0; i < 12; i++) {
    TempDir dir;
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    Child replay({EGASCENE_REPLAY, "--keys", "Up*20 Left*40 wait:1000000", "--trace", "trace.jsonl", "--gif",
                  "run.gif", "--png", "last.png"},
                 dir.path(), environment({}));
    ASSERT_TRUE(replay.wait_until_catching(SIGTERM, 10));
    double at = static_cast<double>(rng() % 400);
    sleep_ms(at);
    int sig = i % 2 ? SIGINT : SIGTERM;
    replay.send(sig);
    Outcome o = replay.wait(20);
    std::string what = std::string(strsignal(sig)) + " at " + std::to_string(at) + " ms";
    EXPECT_FALSE(o.timed_out) << what;
    EXPECT_EQ(o.status, 130) << what;
    EXPECT_EQ(o.err, "egascene-replay: interrupted\n") << what;
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename() != "EGAVGA.BGI") left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << what << ": left " << (left.empty() ? "" : left.front());
    if (HasFailure()) return;
  }
}

}  // namespace
