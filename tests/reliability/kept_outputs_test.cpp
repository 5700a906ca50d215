// The recording and the trace of a live run, and the replay tool's outputs,
// when their place cannot take them: the folder removed or renamed during
// the run, the disk full. Each file is
// kept whole where the program's line says, the status is 1, and no
// temporary is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"
#include "tests/reliability/child.h"

namespace {

namespace fs = std::filesystem;
using harness::TempDir;
using reliability::Child;
using reliability::environment;
using reliability::Outcome;

const std::string kDriver = harness::read_file(EGASCENE_DRIVER_FILE);
// Many frames with keys in them, and then a long wait: ended by SIGTERM.
const std::string kKeys = "Up*3 wait:2 Left*5 {Right Right} Down*4 wait:100000000\n";

struct LostPlace {
  const char *rule;
  const char *disk;  // the outputs' folder a file system of its own of this size, or none
  // During the run, with the outputs' folder, the run's folder and the
  // state folder.
  void (*act)(const std::string &out, const std::string &run, const std::string &state);
};

void PrintTo(const LostPlace &p, std::ostream *os) { *os << p.rule; }

// Where the program's line says `shown` went; `shown` itself when no line
// names it (it went into place).
std::string where(const std::string &err, const std::string &shown, const std::string &run) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("; kept in ");
    if (line.rfind("egascene: " + shown + ": ", 0) == 0 && at != std::string::npos) return line.substr(at + 10);
  }
  return run + "/" + shown;
}

std::vector<std::string> temporaries(const std::string &folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto &e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().extension() == ".part") found.push_back(e.path().string());
  return found;
}

class LiveRunKeeps : public testing::TestWithParam<LostPlace> {};

TEST_P(LiveRunKeeps, EachFileWholeWhereItsLineSays) {
  const LostPlace &c = GetParam();
  TempDir run, state;
  harness::write_file(run.file("EGAVGA.BGI"), kDriver);
  harness::write_file(run.file("long.keys"), kKeys);
  const std::string out = run.file("out");
  fs::create_directory(out);
  if (c.disk && ::mount("tmpfs", out.c_str(), "tmpfs", 0, (std::string("size=") + c.disk).c_str()) != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{c.disk ? out : ""};

  Child live({EGASCENE_BINARY, "--play", "long.keys", "--record", "out/r.keys", "--trace", "out/t.jsonl"}, run.path(),
             environment({"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=500", "XDG_STATE_HOME=" + state.path()}));
  // Until the trace has a good part of a disk of 64 KiB in its temporary,
  // or (the disk full) has moved on to the state folder.
  auto written = [&] {
    std::error_code ec;
    for (const std::string &t : temporaries(out))
      if (fs::path(t).filename().string().rfind(".t.jsonl.", 0) == 0) {
        // A temporary gone since it was listed (the start's probe) has no size,
        // which file_size gives as the largest number.
        const std::uintmax_t size = fs::file_size(t, ec);
        if (!ec && size > 40000) return true;
      }
    return fs::exists(state.path() + "/egascene") && !fs::is_empty(state.path() + "/egascene");
  };
  for (int i = 0; i < 10000 && !written(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(written()) << "the trace was never written";
  c.act(out, run.path(), state.path() + "/egascene");
  live.send(SIGTERM);
  const Outcome o = live.wait(30);
  ASSERT_FALSE(o.timed_out);
  EXPECT_TRUE(o.exited && o.status == 1) << "status " << o.status << ", signal " << o.signal << "; " << o.err;
  EXPECT_NE(o.err.find("; kept in "), std::string::npos) << o.err;

  const std::string recording = where(o.err, "out/r.keys", run.path());
  const std::string trace = where(o.err, "out/t.jsonl", run.path());
  ASSERT_TRUE(fs::is_regular_file(recording)) << recording << "\n" << o.err;
  ASSERT_TRUE(fs::is_regular_file(trace)) << trace << "\n" << o.err;
  // Both whole: the recording replays to the trace, byte for byte.
  TempDir check;
  harness::write_file(check.file("EGAVGA.BGI"), kDriver);
  Child replay({EGASCENE_REPLAY, "--keys-file", recording, "--trace", "t.jsonl"}, check.path(), environment({}));
  const Outcome r = replay.wait(60);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string live_trace = harness::read_file(trace);
  EXPECT_GT(live_trace.size(), 40000u);
  EXPECT_TRUE(harness::read_file(check.file("t.jsonl")) == live_trace) << "the kept trace is not the recording's";
  EXPECT_EQ(temporaries(run.path()), std::vector<std::string>{});
  EXPECT_EQ(temporaries(state.path()), std::vector<std::string>{});
}

// The recording is on disk while the run goes, not only at its end: a run
// that nothing can clean up after (SIGKILL) leaves its keys so far in the
// temporary, the start of what the whole recording holds after its first
// line.
TEST(LiveRunWrites, TheRecordingIsOnDiskAsTheRunGoes) {
  TempDir run;
  harness::write_file(run.file("EGAVGA.BGI"), kDriver);
  harness::write_file(run.file("long.keys"), kKeys);
  const std::vector<std::string> argv{EGASCENE_BINARY, "--play", "long.keys", "--record", "r.keys"};
  const std::vector<std::string> env = environment({"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=500"});
  std::string so_far;
  {
    Child killed(argv, run.path(), env);
    for (int i = 0; i < 10000 && so_far.empty(); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (const std::string &t : temporaries(run.path())) so_far = harness::read_file(t);
    }
    killed.send(SIGKILL);
    killed.wait(10);
  }
  ASSERT_FALSE(so_far.empty()) << "nothing of the recording was written during the run";
  for (const std::string &t : temporaries(run.path())) fs::remove(t);
  Child whole(argv, run.path(), env);
  // Until this run has written as much: past the same keys.
  auto caught_up = [&] {
    for (const std::string &t : temporaries(run.path()))
      if (harness::read_file(t).size() >= so_far.size()) return true;
    return false;
  };
  for (int i = 0; i < 10000 && !caught_up(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(caught_up());
  whole.send(SIGTERM);
  ASSERT_EQ(whole.wait(30).status, 0);
  const std::string recording = harness::read_file(run.file("r.keys"));
  const std::string body = recording.substr(recording.find('\n') + 1);
  EXPECT_EQ(body.rfind(so_far, 0), 0u) << "written during the run: " << so_far << "\nthe recording: " << recording;
}

// egascene-replay's outputs on a disk that fills during the run: each is
// whole, at its place or where its line says, and the same bytes as those
// of a run with room; the status is 1.
TEST(ReplayKeeps, EachOutputOfARunThatFillsTheDisk) {
  TempDir run, state, room;
  harness::write_file(run.file("EGAVGA.BGI"), kDriver);
  harness::write_file(room.file("EGAVGA.BGI"), kDriver);
  const std::string out = run.file("out");
  fs::create_directory(out);
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{out};
  const std::vector<std::string> outputs{"--trace", "out/t.jsonl", "--gif", "out/g.gif", "--png", "out/p.png"};
  std::vector<std::string> args{EGASCENE_REPLAY, "--keys", "Up*3 Left*20 wait:300"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  fs::create_directory(room.file("out"));
  const Outcome whole = Child(args, room.path(), environment({})).wait(60);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const Outcome o = Child(args, run.path(), environment({"XDG_STATE_HOME=" + state.path()})).wait(60);
  EXPECT_TRUE(o.exited && o.status == 1) << "status " << o.status << "; " << o.err;
  EXPECT_NE(o.err.find("; kept in "), std::string::npos) << o.err;
  for (std::size_t i = 1; i < outputs.size(); i += 2) {
    const std::string &name = outputs[i];
    std::istringstream lines(o.err);
    std::string at = run.file(name);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("egascene-replay: " + name + ": ", 0) == 0 && line.find("; kept in ") != std::string::npos)
        at = line.substr(line.find("; kept in ") + 10);
    ASSERT_TRUE(fs::is_regular_file(at)) << name << " is neither in place nor kept: " << o.err;
    EXPECT_TRUE(harness::read_file(at) == harness::read_file(room.file(name))) << name << " kept in " << at << " differs";
  }
  EXPECT_EQ(temporaries(run.path()), std::vector<std::string>{});
  EXPECT_EQ(temporaries(state.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Places, LiveRunKeeps,
    testing::Values(
        LostPlace{"FolderRemoved", nullptr,
                  [](const std::string &out, const std::string &, const std::string &) { fs::remove_all(out); }},
        LostPlace{"FolderRenamed", nullptr,
                  [](const std::string &out, const std::string &run, const std::string &) {
                    fs::rename(out, run + "/moved");
                  }},
        // The trace goes on in the state folder once the disk is full.
        LostPlace{"DiskFull", "64k",
                  [](const std::string &, const std::string &, const std::string &state) {
                    for (int i = 0; i < 10000 && (!fs::exists(state) || fs::is_empty(state)); i++)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ASSERT_TRUE(fs::exists(state) && !fs::is_empty(state)) << "the trace never left the full disk";
                  }}),
    [](const auto &info) { return std::string(info.param.rule); });

}  // namespace
