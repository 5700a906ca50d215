// Bad driver files met by the built program at start-up: whatever lies in
// the place of EGAVGA.BGI, the program prints its one start-up line, ends
// with status 1, writes nothing else and leaves the directory as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/harness.h"

namespace {

using harness::TempDir;

const std::string kGood = harness::read_file(EGASCENE_DRIVER_FILE);
const std::string kNotFound = "Graphics Error:Device driver file not found (EGAVGA.BGI)\n";
const std::string kInvalid = "Graphics Error:Invalid device driver file (EGAVGA.BGI)\n";
const std::string kNoMemory = "Graphics Error:Not enough memory to load driver\n";
const std::string kIoError = "Graphics Error:Graphics I/O error\n";

const std::vector<std::string> kEnv = {"PATH=/usr/bin:/bin", "HOME=/tmp", "EGASCENE_DISPLAY=headless"};

std::set<std::string> names_in(const std::string &dir) {
  std::set<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Runs the program in `dir` and checks the whole outcome.
void expect_start_failure(const TempDir &dir, const std::string &line, const std::string &what,
                          const std::vector<std::string> &prefix = {}) {
  std::set<std::string> before = names_in(dir.path());
  std::vector<std::string> argv = prefix;
  argv.push_back(EGASCENE_BINARY);
  auto r = harness::run_process(argv, dir.path(), kEnv, 20);
  EXPECT_FALSE(r.timed_out) << what;
  EXPECT_EQ(r.out, line) << what;
  EXPECT_EQ(r.err, "") << what;
  EXPECT_EQ(r.status, 1) << what;
  EXPECT_EQ(names_in(dir.path()), before) << what;
}

std::string crlf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(BadDriverFile, TruncatedAtEveryByteIsInvalid) {
  ASSERT_GT(kGood.size(), 50u);
  for (const std::string &whole : {kGood, crlf(kGood)}) {
    for (std::size_t n = 0; n < whole.size(); n++) {
      TempDir dir;
      harness::write_file(dir.file("EGAVGA.BGI"), whole.substr(0, n));
      expect_start_failure(dir, kInvalid, "first " + std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
      if (HasFailure()) return;  // one named failure, not a hundred
    }
  }
}

// A file that does not begin as a driver file is invalid whatever its size;
// only one that does is too large to load. Sizes around the largest loadable
// file, and far beyond it without the bytes on disk (a sparse file).
TEST(BadDriverFile, ContentIsJudgedBeforeSize) {
  const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0", 20);
  const std::string garbage = "#!/bin/sh\nexit 0\n", nothing;
  struct Case {
    const char *what;
    const std::string &start;
    off_t size;
    const std::string &line;
  } cases[] = {
      {"a good driver, junk after it to exactly the largest loadable size", kGood, 4096, kInvalid},
      {"a good driver padded one byte over the largest loadable size", kGood, 4097, kNoMemory},
      {"a good driver padded to 5 GiB, sparse", kGood, off_t{5} << 30, kNoMemory},
      {"a good driver padded to the largest file offset, sparse", kGood, (off_t{1} << 62), kNoMemory},
      {"a program (ELF) of 39 KB renamed", elf, 39 * 1024, kInvalid},
      {"garbage, 5 GiB, sparse", garbage, off_t{5} << 30, kInvalid},
      {"zeros to the largest file offset, sparse", nothing, (off_t{1} << 62), kInvalid},
  };
  for (const auto &c : cases) {
    TempDir dir;
    harness::write_file(dir.file("EGAVGA.BGI"), c.start);
    if (truncate(dir.file("EGAVGA.BGI").c_str(), c.size) != 0) {
      // Some file systems stop short of 2^62; the largest they take still counts.
      ASSERT_EQ(truncate(dir.file("EGAVGA.BGI").c_str(), off_t{1} << 40), 0) << c.what;
    }
    expect_start_failure(dir, c.line, c.what);
  }
}

TEST(BadDriverFile, AbsurdNumbersInsideAreInvalid) {
  auto with = [](const std::string &from, const std::string &to) {
    std::string t = kGood;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string cases[] = {
      with("mode 1 640 350 16 2", "mode 1 " + std::string(3000, '9') + " 350 16 2"),
      with("mode 1 640 350 16 2", "mode 1 4294967936 350 16 2"),  // 640 + 2^32
      with("mode 1 640 350 16 2", "mode 1 640 350 65552 2"),       // 16 + 2^16
      with("mode 1 640 350 16 2", "mode 1 640 350 16 -2"),
      with("mode 2", "mode 99999999999"),
      with("format 1", "format 00001"),
  };
  for (const auto &text : cases) {
    TempDir dir;
    harness::write_file(dir.file("EGAVGA.BGI"), text);
    expect_start_failure(dir, kInvalid, text.substr(0, 80));
  }
}

// Things that are not a regular file in the driver file's place.
TEST(BadDriverFile, NotARegularFileIsNotFound) {
  {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/zero", dir.file("EGAVGA.BGI").c_str()), 0);
    expect_start_failure(dir, kNotFound, "a character device");
  }
  {
    TempDir dir;
    ASSERT_EQ(symlink("no-such-file", dir.file("EGAVGA.BGI").c_str()), 0);
    expect_start_failure(dir, kNotFound, "a dangling link");
  }
  {
    TempDir dir;
    ASSERT_EQ(symlink("EGAVGA.BGI", dir.file("EGAVGA.BGI").c_str()), 0);
    expect_start_failure(dir, kNotFound, "a link to itself");
  }
  {
    // A FIFO whose writer has put a good driver in it and holds it open: the
    // program must neither wait for the writer nor take the bytes.
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("EGAVGA.BGI").c_str(), 0644), 0);
    int writer = open(dir.file("EGAVGA.BGI").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, kGood.data(), kGood.size()), static_cast<ssize_t>(kGood.size()));
    expect_start_failure(dir, kNotFound, "a FIFO with a writer");
    close(writer);
  }
}

// A file that opens but cannot be read: its contents give an I/O error.
TEST(BadDriverFile, ReadErrorIsAnIoError) {
  TempDir dir;
  // The program's own memory at address 0: opens, is a regular file of size 0, fails to read.
  ASSERT_EQ(symlink("/proc/self/mem", dir.file("EGAVGA.BGI").c_str()), 0);
  expect_start_failure(dir, kIoError, "an unreadable memory file");
}

// Unreadable for the user who runs the program (root reads anything, so the
// program runs as an ordinary user then). The unreadable file itself is a
// start-up test of its own; here it is the directory that shuts it away.
TEST(BadDriverFile, DirectoryThatCannotBeSearchedHidesTheFile) {
  std::vector<std::string> as_user;
  if (geteuid() == 0) as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (mode_t mode : {0000, 0600, 0644}) {  // no search permission in any of them
    TempDir dir;
    harness::write_file(dir.file("EGAVGA.BGI"), kGood);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // The child enters the directory before it drops to the ordinary user.
    ASSERT_EQ(chmod(dir.path().c_str(), mode), 0);
    std::vector<std::string> argv = as_user;
    argv.push_back(EGASCENE_BINARY);
    auto r = harness::run_process(argv, dir.path(), kEnv, 20);
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(r.out, kNotFound) << std::oct << mode;
    EXPECT_EQ(r.err, "") << std::oct << mode;
    EXPECT_EQ(r.status, 1) << std::oct << mode;
  }
}

}  // namespace
