// Key scripts as files: memory that follows the text, not what it describes;
// the size limit, for files and for endless streams; running out of memory;
// errors that name the line and show the token safely.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"
#include "tests/replay/bad_scripts.h"
#include "tests/replay/replay_support.h"

namespace {

using harness::TempDir;
using replay_test::run_replay;

constexpr long long kLimit = 64ll << 20;  // the documented largest script

std::string repeated(const std::string &unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() + unit.size() <= bytes) text += unit;
  return text;
}

// The peak resident memory of one run of the tool, in kB.
long peak_kb(const std::vector<std::string> &args) {
  std::vector<std::string> argv{EGASCENE_REPLAY};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(EGASCENE_BUILD_DIR) != 0) _exit(126);
    harness::exec_with_env(argv, {"PATH=/usr/bin:/bin"});
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// Before, a script's memory grew with its counts: 1 MB of such groups took
// 473 MB, 10 MB of single keys 674 MB. Now the text is all that is kept.
TEST(ScriptMemory, FollowsTheTextNotWhatItDescribes) {
  struct Case {
    const char *what;
    std::string unit;
    std::size_t bytes;
    long bound_kb;  // above a run without a script
  };
  const std::vector<Case> cases{
      {"1 MB of groups of 1000 keys", "{a*1000} {b*1000} ", 1 << 20, 4 << 10},
      {"10 MB of single keys", "a b ", 10 << 20, 24 << 10},
  };
  const long base = peak_kb({"--frames", "1"});
  ASSERT_GT(base, 0);
  for (const Case &c : cases) {
    TempDir dir;
    harness::write_file(dir.file("keys"), repeated(c.unit, c.bytes));
    const long peak = peak_kb({"--keys-file", dir.file("keys"), "--frames", "1"});
    ASSERT_GT(peak, 0) << c.what;
    EXPECT_LE(peak - base, c.bound_kb) << c.what << ": " << peak << " kB, without a script " << base << " kB";
  }
}

// A file full of a sparse nothing (NUL bytes), of `bytes` bytes.
void sparse_file(const std::string &path, long long bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, bytes), 0);
  close(fd);
}

TEST(ScriptLimits, AFileLargerThanTheLimitIsRefused) {
  TempDir dir;
  sparse_file(dir.file("over"), kLimit + 1);
  harness::ProcessResult r = run_replay({"--keys-file", dir.file("over"), "--trace", dir.file("t")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "egascene-replay: " + dir.file("over") + ": the key script is larger than 64 MiB\n");

  // At the limit it is read, and its one 64 MiB token of NULs shows as a
  // short escaped start.
  sparse_file(dir.file("at"), kLimit);
  r = run_replay({"--keys-file", dir.file("at"), "--trace", dir.file("t")});
  EXPECT_EQ(r.status, 2);
  std::string nuls;
  for (int i = 0; i < 32; i++) nuls += "\\x00";
  EXPECT_EQ(r.err, "egascene-replay: " + dir.file("at") + ": line 1: bad key token '" + nuls +
                       "...' (67108864 bytes): unknown key\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("t")));
}

// An endless stream (here a FIFO that is never closed) ends at the limit.
TEST(ScriptLimits, AnEndlessStreamEndsAtTheLimit) {
  TempDir dir;
  const std::string fifo = dir.file("keys");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&fifo] {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);  // a write after the reader left fails instead
    // Opened once the tool reads (never blocking, so a tool that does not
    // read cannot hang the test), then written to with waits.
    int fd = -1;
    for (int i = 0; i < 30000 && fd < 0; i++) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd >= 0) fcntl(fd, F_SETFL, 0);
    const std::string chunk = repeated("wait:1 ", 1 << 16);
    while (fd >= 0 && write(fd, chunk.data(), chunk.size()) > 0) {
    }
    if (fd >= 0) close(fd);
  });
  harness::ProcessResult r = run_replay({"--keys-file", fifo}, 60);
  writer.join();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "egascene-replay: " + fifo + ": the key script is larger than 64 MiB\n");
}

// Under an address-space limit that leaves room for the tool but not for
// the script: one line and status 1, not an abort.
TEST(ScriptLimits, OutOfMemoryIsAnErrorLine) {
#ifdef EGASCENE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
  TempDir dir;
  sparse_file(dir.file("big"), 56ll << 20);
  harness::write_file(dir.file("small"), "Up*3");
  const std::string limited = "ulimit -v 49152 && exec \"$0\" --frames 1 --keys-file \"$1\"";
  auto run = [&](const std::string &keys) {
    return harness::run_process({"/bin/sh", "-c", limited, EGASCENE_REPLAY, keys}, EGASCENE_BUILD_DIR,
                                {"PATH=/usr/bin:/bin"}, 60);
  };
  harness::ProcessResult small = run(dir.file("small"));
  EXPECT_EQ(small.status, 0) << "the limit leaves no room for the tool itself: " << small.err;
  harness::ProcessResult big = run(dir.file("big"));
  EXPECT_EQ(big.status, 1);
  EXPECT_EQ(big.err, "egascene-replay: out of memory\n");
}

// A script file that does not parse: refused before anything runs, the
// file, the line and the token (escaped) named in one line.
TEST(ScriptFile, ABadTokenIsNamedWithItsLine) {
  for (const replay_test::BadScript &c : replay_test::bad_scripts()) {
    TempDir dir;
    harness::write_file(dir.file("keys"), c.script);
    harness::ProcessResult r =
        run_replay({"--keys-file", dir.file("keys"), "--trace", dir.file("t"), "--png", dir.file("p")});
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(r.err, "egascene-replay: " + dir.file("keys") + ": " + c.line + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("t"))) << c.line;
  }
}

}  // namespace
