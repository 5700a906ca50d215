// The replay tool's outputs in hostile places: the user's own files beside
// them, links, FIFOs, devices, one file named twice, directories, runs at the
// same time, every ending signal. What is not the tool's own is never
// changed, and an output appears whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/output_file.h"
#include "platform/posix/png_writer.h"
#include "tests/harness.h"
#include "tests/reliability/child.h"

namespace {

namespace fs = std::filesystem;
using harness::TempDir;
using Listing = std::map<std::string, std::string>;

const std::string kBuildDir = fs::path(EGASCENE_DRIVER_FILE).parent_path().string();
const std::string kScript = "Up*3 Left*2";
const std::string kLong = "Up*20 Left*40 wait:100000000";  // runs for minutes unless refused

harness::ProcessResult replay(std::vector<std::string> args, double timeout = 60, const std::string &cwd = kBuildDir) {
  args.insert(args.begin(), EGASCENE_REPLAY);
  return harness::run_process(args, cwd, reliability::environment({}), timeout);
}

// What `dir` holds, by relative name: a file's bytes, a link's target, or
// the kind of a special file.
Listing listing(const std::string &dir) {
  Listing l;
  for (const auto &e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    const fs::file_status st = e.symlink_status();
    if (fs::is_symlink(st)) l[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(st)) l[name] = harness::read_file(e.path().string());
    else if (fs::is_directory(st)) l[name] = "directory";
    else if (fs::is_fifo(st)) l[name] = "fifo";
    else l[name] = "special";
  }
  return l;
}

std::string names(const Listing &l) {
  std::string out;
  for (const auto &[name, what] : l) out += name + (what.size() < 40 ? " (" + what + ")" : "") + "; ";
  return out;
}

std::vector<std::string> in_dir(const TempDir &dir, const std::vector<std::string> &args) {
  std::vector<std::string> out;
  for (const std::string &a : args) out.push_back(a.size() > 1 && a[0] == '@' ? dir.file(a.substr(1)) : a);
  return out;
}

// The outputs of kScript written to plain new files: what every whole
// output must equal.
struct Reference {
  std::string trace, png, gif;
};

const Reference &reference() {
  static const Reference ref = [] {
    TempDir dir;
    harness::ProcessResult r =
        replay({"--keys", kScript, "--trace", dir.file("t"), "--png", dir.file("p"), "--gif", dir.file("g")});
    if (r.status != 0) throw std::runtime_error("reference run failed: " + r.err);
    return Reference{harness::read_file(dir.file("t")), harness::read_file(dir.file("p")),
                     harness::read_file(dir.file("g"))};
  }();
  return ref;
}

struct Case {
  const char *rule;
  std::function<void(const TempDir &)> setup;
  std::vector<std::string> args;  // "@name": that name in the case's directory
  int status;
  // Entries that the run must make or change, and what they then hold:
  // "trace", "png", "gif" (the reference output) or a listing value.
  std::map<std::string, std::string> made;
  const char *fifo = nullptr;  // a FIFO whose reader must get the reference trace
  bool trace_on_stdout = false;
  bool in_case_dir = false;  // run in the case's directory (with a copy of the driver file)
};

std::string expected(const std::string &what) {
  if (what == "trace") return reference().trace;
  if (what == "png") return reference().png;
  if (what == "gif") return reference().gif;
  return what;
}

void file(const TempDir &d, const std::string &name, const std::string &text) { harness::write_file(d.file(name), text); }
void link(const TempDir &d, const std::string &target, const std::string &name) {
  fs::create_symlink(target, d.file(name));
}

TEST(HostileOutputs, NothingButTheToolsOwnFilesChanges) {
  const std::vector<Case> cases{
      {"a user's .part files beside the outputs stay as they are",
       [](const TempDir &d) {
         file(d, "notes.part", "mine");
         file(d, "t.part", "mine too");
         file(d, ".t.part", "and this");
       },
       {"--keys", kScript, "--trace", "@t", "--png", "@notes"}, 0, {{"t", "trace"}, {"notes", "png"}}},
      {"a user's .part file stays when the run fails",
       [](const TempDir &d) { file(d, "notes.part", "mine"); },
       {"--keys", "Esc", "--png", "@notes"}, 1, {}},
      {"links where a temporary name used to be lead nowhere",
       [](const TempDir &d) {
         file(d, "victim", "precious");
         link(d, "victim", "o.png.part");
         link(d, "victim", "t.part");
         fs::create_directory(d.file("frames"));
         link(d, "../victim", "frames/frame-00001.png.part");
       },
       {"--keys", kScript, "--png", "@o.png", "--trace", "@t", "--pngs", "@frames"}, 0,
       {{"o.png", "png"}, {"t", "trace"}, {"frames/frame-00001.png", "*"}, {"frames/frame-00002.png", "*"},
        {"frames/frame-00003.png", "*"}, {"frames/frame-00004.png", "*"}, {"frames/frame-00005.png", "png"}}},
      {"a link to a file: the file is replaced, the link stays",
       [](const TempDir &d) {
         file(d, "real", "old");
         link(d, "real", "link");
       },
       {"--keys", kScript, "--trace", "@link"}, 0, {{"real", "trace"}}},
      {"a replaced file keeps its place and only the new bytes",
       [](const TempDir &d) { file(d, "t", std::string(1 << 20, 'x')); },
       {"--keys", kScript, "--trace", "@t"}, 0, {{"t", "trace"}}},
      {"a FIFO is written in place for its reader", nullptr, {"--keys", kScript, "--trace", "@fifo"}, 0, {}, "fifo"},
      {"a descriptor name (a pipe here) is written in place", nullptr,
       {"--keys", kScript, "--trace", "/dev/fd/1"}, 0, {}, nullptr, true},
      {"one file twice is refused before the first frame", nullptr,
       {"--keys", kLong, "--trace", "@x", "--gif", "@x"}, 2, {}},
      {"one file twice, spelled differently, is refused", nullptr,
       {"--keys", kLong, "--trace", "@x", "--png", "@./x"}, 2, {}},
      {"one file twice, through a link, is refused",
       [](const TempDir &d) {
         file(d, "x", "old");
         link(d, "x", "lx");
       },
       {"--keys", kLong, "--trace", "@x", "--gif", "@lx"}, 2, {}},
      {"a picture that --pngs will write is refused as another output",
       [](const TempDir &d) { fs::create_directory(d.file("f")); },
       {"--keys", kLong, "--png", "@f/frame-00002.png", "--pngs", "@f"}, 2, {}},
      {"the --pngs folder named as a file is refused", nullptr,
       {"--keys", kLong, "--png", "@f", "--pngs", "@f"}, 2, {}},
      {"a directory where a file is wanted is refused before the first frame",
       [](const TempDir &d) { fs::create_directory(d.file("sub")); },
       {"--keys", kLong, "--trace", "@sub"}, 2, {}},
      {"a name ending in a slash is refused", nullptr, {"--keys", kLong, "--png", "@new/"}, 2, {}},
      {"an output that is the script read is refused",
       [](const TempDir &d) { file(d, "k", kScript); },
       {"--keys-file", "@k", "--trace", "@k"}, 2, {}},
      {"an output that is the script read through a link is refused",
       [](const TempDir &d) {
         file(d, "k", kScript);
         link(d, "k", "lk");
       },
       {"--keys-file", "@k", "--gif", "@lk"}, 2, {}},
      {"an output that is the driver file is refused",
       [](const TempDir &d) { fs::copy_file(EGASCENE_DRIVER_FILE, d.file("EGAVGA.BGI")); },
       {"--keys", kLong, "--png", "./EGAVGA.BGI"}, 2, {}, nullptr, false, true},
      {"a link to nothing is refused, and nothing is made where it leads",
       [](const TempDir &d) { link(d, "missing", "dangling"); },
       {"--keys", kLong, "--gif", "@dangling"}, 2, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    if (c.setup) c.setup(dir);
    // The reader end, open before the run; the short trace fits in the
    // FIFO's buffer, so it is read once the run is over.
    int fifo_reader = -1;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
      fifo_reader = open(dir.file(c.fifo).c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(fifo_reader, 0);
    }
    const Listing before = listing(dir.path());
    harness::ProcessResult r =
        replay(in_dir(dir, c.args), c.status == 2 ? 10 : 60, c.in_case_dir ? dir.path() : kBuildDir);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.back(), '\n');
    }
    if (c.fifo) {
      std::string got;
      char buffer[4096];
      for (ssize_t n; (n = read(fifo_reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
      close(fifo_reader);
      EXPECT_EQ(got, reference().trace);
    }
    if (c.trace_on_stdout) {
      EXPECT_EQ(r.out, reference().trace);
    }

    Listing want = before;
    for (const auto &[name, what] : c.made) want[name] = expected(what);
    Listing got = listing(dir.path());
    for (auto &[name, what] : want) {
      if (what == "*" && got.count(name)) what = got[name];  // a whole picture, checked elsewhere
    }
    EXPECT_EQ(got, want) << "now: " << names(got) << "\nwanted: " << names(want);
  }
}

// A character device made in the test's own directory, like the null
// device: written in place, still a device afterwards.
TEST(HostileOutputs, ADeviceIsWrittenInPlace) {
  TempDir dir;
  const std::string dev = dir.file("null");
  if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device here";
  const int fd = open(dev.c_str(), O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "devices cannot be opened here";
  close(fd);
  harness::ProcessResult r = replay({"--keys", kScript, "--trace", dev, "--gif", dev + "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(lstat(dev.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  EXPECT_EQ(listing(dir.path()), (Listing{{"null", "special"}, {"null2", reference().gif}}));
}

// A reader that goes away: a write error, status 1, and the other outputs
// are not left behind.
TEST(HostileOutputs, AClosedPipeOnStandardOutputIsAFailureAndLeavesNothing) {
  TempDir dir;
  const std::string command = "{ \"$0\" --keys 'Up*400' --trace - --gif \"$1/g.gif\" --png \"$1/p.png\"; "
                              "echo $? >\"$1/status\"; } | true";
  harness::ProcessResult r = harness::run_process({"/bin/sh", "-c", command, EGASCENE_REPLAY, dir.path()},
                                                  kBuildDir, reliability::environment({}), 60);
  EXPECT_EQ(harness::read_file(dir.file("status")), "1\n");
  EXPECT_EQ(r.err, "egascene-replay: standard output: Broken pipe\n");
  EXPECT_EQ(listing(dir.path()), (Listing{{"status", "1\n"}}));
}

// Runs writing the same files at once: every run ends well, and each file
// is whole: the output of one of them.
TEST(HostileOutputs, RunsAtTheSameTimeLeaveOneWholeFile) {
  TempDir dir;
  const std::vector<std::string> scripts{"Up*80", "Left*80", "F1*80", "F5*80"};
  std::vector<std::string> traces, gifs;
  for (const std::string &s : scripts) {
    TempDir ref;
    ASSERT_EQ(replay({"--keys", s, "--trace", ref.file("t"), "--gif", ref.file("g")}).status, 0);
    traces.push_back(harness::read_file(ref.file("t")));
    gifs.push_back(harness::read_file(ref.file("g")));
  }
  for (int round = 0; round < 3; round++) {
    std::vector<std::unique_ptr<reliability::Child>> runs;
    for (const std::string &s : scripts)
      runs.push_back(std::make_unique<reliability::Child>(
          std::vector<std::string>{EGASCENE_REPLAY, "--keys", s, "--trace", dir.file("t"), "--gif", dir.file("g")},
          kBuildDir, reliability::environment({})));
    for (auto &run : runs) {
      reliability::Outcome o = run->wait(60);
      EXPECT_TRUE(o.exited && o.status == 0) << o.err;
    }
    const std::string trace = harness::read_file(dir.file("t")), gif = harness::read_file(dir.file("g"));
    EXPECT_NE(std::find(traces.begin(), traces.end(), trace), traces.end()) << "round " << round;
    EXPECT_NE(std::find(gifs.begin(), gifs.end(), gif), gifs.end()) << "round " << round;
    EXPECT_EQ(listing(dir.path()).size(), 2u) << names(listing(dir.path()));
  }
}

// The address sanitizer answers faults itself, with its report and status.
bool under_sanitizer_fault_handler(int sig) {
#ifdef EGASCENE_UNDER_ASAN
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
#else
  (void)sig;
  return false;
#endif
}

// Every signal that ends the tool, sent while its outputs are being
// written: none of them is left, whole or partial. SIGINT and SIGTERM end
// the run through its own shutdown (status 130); the others end it as
// they would without a handler.
TEST(HostileOutputs, EveryEndingSignalRemovesTheUnfinishedOutputs) {
  // Some of these dump core by default: not into the build directory.
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  // Faults too, sent by kill(2) as a crash reporter or a user may.
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,  SIGTERM,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                         SIGXFSZ, SIGIO,   SIGPWR,   SIGABRT,  SIGRTMIN, SIGRTMAX, SIGSEGV, SIGBUS,   SIGFPE,  SIGILL};
  for (int sig : signals) {
    const std::string what = strsignal(sig);
    TempDir dir;
    reliability::Child run({EGASCENE_REPLAY, "--keys", kLong, "--trace", dir.file("t"), "--gif", dir.file("g"),
                            "--png", dir.file("p")},
                           kBuildDir, reliability::environment({}));
    ASSERT_TRUE(run.wait_until_catching(sig, 10)) << what;
    // Until the unfinished trace and GIF are there.
    for (int i = 0; i < 5000 && listing(dir.path()).size() < 2; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(listing(dir.path()).size(), 2u) << what << ": " << names(listing(dir.path()));
    run.send(sig);
    reliability::Outcome o = run.wait(20);
    EXPECT_FALSE(o.timed_out) << what;
    if (sig == SIGINT || sig == SIGTERM) {
      EXPECT_TRUE(o.exited && o.status == 130) << what;
      EXPECT_EQ(o.err, "egascene-replay: interrupted\n") << what;
    } else if (!under_sanitizer_fault_handler(sig)) {
      EXPECT_EQ(o.signal, sig) << what;
    }
    EXPECT_TRUE(listing(dir.path()).empty()) << what << ": left " << names(listing(dir.path()));
  }
}

// Links in a sticky world-writable folder, as the kernel follows them: only
// a link of the user's own or of the folder's owner. Another user's link
// there is refused, and its target left as it was.
TEST(HostileOutputs, LinksInASharedFolderFollowedAsTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link takes root";
  constexpr uid_t kOther = 65534;
  const struct {
    const char *rule;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool followed;
  } cases[] = {
      {"another user's link in a shared sticky folder is refused", 01777, 0, kOther, false},
      {"a link of the user's own is followed", 01777, 0, 0, true},
      {"a link of the folder's owner is followed", 01777, kOther, kOther, true},
      {"a folder that is not sticky follows any link", 0777, 0, kOther, true},
      {"a sticky folder that others cannot write follows any link", 01755, 0, kOther, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    const std::string shared = dir.file("shared");
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, 0), 0);
    file(dir, "victim", "precious");
    link(dir, dir.file("victim"), "shared/out");
    ASSERT_EQ(lchown(dir.file("shared/out").c_str(), c.link_owner, c.link_owner), 0);
    harness::ProcessResult r = replay({"--keys", kScript, "--trace", dir.file("shared/out")});
    EXPECT_EQ(r.status, c.followed ? 0 : 2) << r.err;
    EXPECT_EQ(harness::read_file(dir.file("victim")), c.followed ? reference().trace : "precious");
    if (!c.followed) {
      EXPECT_EQ(r.err, "egascene-replay: " + dir.file("shared/out") + ": a link that another user made in a shared folder (" +
                           dir.file("shared/out") + "); it is not followed\n");
    }
  }
}

// A screenshot takes the next free number and never replaces a file, also
// one that appears at its name while the picture is written.
TEST(HostileOutputs, AScreenshotNeverReplacesAFile) {
  TempDir dir;
  std::string error;
  posix::OutputFile out;
  ASSERT_TRUE(out.open(dir.file("shot.png"), &error, posix::OutputFile::Existing::keep)) << error;
  std::fputs("ours", out.stream());
  file(dir, "shot.png", "the user's");  // appears meanwhile
  EXPECT_FALSE(out.commit(&error));
  EXPECT_EQ(out.last_error(), EEXIST) << error;
  EXPECT_EQ(listing(dir.path()), (Listing{{"shot.png", "the user's"}})) << "nothing of ours left";

  const std::uint8_t pixels[4] = {1, 2, 3, 4};
  file(dir, "egascene-0001.png", "the user's");
  link(dir, "nowhere", "egascene-0002.png");
  std::string path;
  ASSERT_TRUE(posix::save_numbered_png(dir.path(), "egascene", {pixels, 2, 2}, &path, &error)) << error;
  EXPECT_EQ(path, dir.file("egascene-0003.png"));
  EXPECT_EQ(harness::read_file(dir.file("egascene-0001.png")), "the user's");
  EXPECT_EQ(fs::read_symlink(dir.file("egascene-0002.png")), "nowhere");
  EXPECT_EQ(harness::read_file(path).substr(1, 3), "PNG");
}

}  // namespace
