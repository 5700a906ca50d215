// The start-up as a user meets it: the built program started in a directory
// with or without a good driver file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/graph_services.h"
#include "tests/harness.h"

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
    {"Missing", [](const TempDir &) {}, "Graphics Error:Device driver file not found (EGAVGA.BGI)\n"},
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

// No window system, no terminal on standard input: no adapter at all. This
// holds even when the driver file is there, and with a setting that names
// no back-end.
TEST(StartUp, NoDisplayMeansNoGraphicsHardware) {
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  for (const char *display : {static_cast<const char *>(nullptr), "auto", "no-such-display"}) {
    auto r = harness::run_process({EGASCENE_BINARY}, dir.path(), environment(display));
    EXPECT_EQ(r.out, "Graphics Error:Graphics hardware not detected\n") << (display ? display : "unset");
    EXPECT_EQ(r.err, "");  // nothing but the one line, not even from the libraries probing for a display
    EXPECT_EQ(r.status, 1);
  }
}

TEST(StartUp, GoodDriverFileStartsAndSigtermEndsCleanly) {
  TempDir dir;
  harness::write_file(dir.file("EGAVGA.BGI"), kGoodDriver);
  // timeout(1) sends SIGTERM after the given time and reports the program's own status.
  auto r = harness::run_process({"/usr/bin/timeout", "--preserve-status", "0.5", EGASCENE_BINARY}, dir.path(),
                                environment("headless"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

TEST(StartUp, ErrorLineStillEndsWithStatusOneWhenStandardOutputIsClosed) {
  TempDir dir;
  auto r = harness::run_process({"/bin/sh", "-c", std::string("exec ") + EGASCENE_BINARY + " >&-"}, dir.path(),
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
