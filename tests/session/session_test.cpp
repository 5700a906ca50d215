// egascene's recordings, played scripts and traces as a user meets them,
// on the headless display: a recording and a played script give, byte for
// byte, the trace egascene-replay writes for them, however the run ends;
// bad scripts and outputs are refused before anything starts.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"
#include "tests/replay/replay_support.h"

namespace {

namespace fs = std::filesystem;
using harness::read_file;
using harness::TempDir;

class Session : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(EGASCENE_DRIVER_FILE, dir.file("EGAVGA.BGI")); }

  // egascene in `dir` on the headless display, unpaced unless `env` says.
  harness::ProcessResult egascene(const std::vector<std::string> &args, std::vector<std::string> env = {}) {
    std::vector<std::string> argv{EGASCENE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    env.insert(env.begin(), {"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=0"});
    return harness::run_process(argv, dir.path(), env, 60);
  }

  // The trace egascene-replay writes for `args`.
  std::string replay_trace(std::vector<std::string> args) {
    const std::string out = dir.file("replay.jsonl");
    args.insert(args.end(), {"--trace", out});
    const harness::ProcessResult r = replay_test::run_replay(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_file(out);
  }

  std::string write(const std::string &name, const std::string &text) {
    harness::write_file(dir.file(name), text);
    return dir.file(name);
  }

  TempDir dir;
};

std::size_t lines(const std::string &text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n') + 1); }

// Whatever check fails, a child run must not outlive its test: it would hold
// the test's output open, and the test runner would wait for it.
struct KillUnlessReaped {
  pid_t pid;
  bool reaped = false;
  ~KillUnlessReaped() {
    if (!reaped) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  }
};

// The most lines any unfinished file in `dir` whose name holds `name` has
// been given so far (the run flushes them as it goes).
std::size_t lines_written(const std::string &dir, const std::string &name) {
  std::size_t most = 0;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().extension() == ".part" && e.path().filename().string().find(name) != std::string::npos)
      most = std::max(most, lines(read_file(e.path().string())));
  return most;
}

struct Played {
  const char *name;
  const char *script;
  bool by_settings;  // EGASCENE_PLAY_THEN_QUIT, EGASCENE_RECORD, EGASCENE_TRACE
  bool quits;        // ends by the program's own Esc
};

void PrintTo(const Played &p, std::ostream *out) { *out << p.name; }

class SessionPlays : public Session, public testing::WithParamInterface<Played> {};

TEST_P(SessionPlays, LikeTheReplayAndIsRecordedAsPlayed) {
  const Played &p = GetParam();
  const std::string script = write("script.keys", p.script);
  const std::string record = dir.file("rec.keys"), trace = dir.file("live.jsonl");
  const harness::ProcessResult r =
      p.by_settings ? egascene({}, {"EGASCENE_PLAY_THEN_QUIT=" + script, "EGASCENE_RECORD=" + record,
                                    "EGASCENE_TRACE=" + trace})
                    : egascene({"--play-then-quit", script, "--record", record, "--trace", trace});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string live = read_file(trace);
  EXPECT_EQ(live, replay_trace({"--keys-file", script}));
  EXPECT_EQ(live.find("\"quit\": true") != std::string::npos, p.quits);

  const std::string recording = read_file(record);
  EXPECT_EQ(first_line(recording), "# egascene " EGASCENE_VERSION " recording, display headless, unpaced, " +
                                       std::to_string(lines(live) - 1) + " frames\n");
  EXPECT_EQ(replay_trace({"--keys-file", record}), live) << recording;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SessionPlays,
    testing::Values(
        // Bursts the buffer cuts short, words the read passes over, a grey key.
        Played{"BurstsAndPassedOverWords", "Up*3 wait:5 {Left Left F1} 0x8500 ? wait:2 {Up*20} {0x48F0 0x4BE0} wait:30\n",
               false, false},
        Played{"EscWithKeysBehindIt", "# steer, then quit\nUp*2 {Left Esc Up} wait:9\n", true, true},
        Played{"NoKeysAtAll", "wait:12\n", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Window closed, Ctrl+C, a stop signal: the run ends between two frames or
// within one, and the trace and the recording end with the last frame
// completed, as egascene-replay ends at a frame count.
TEST_F(Session, CutShortKeepsTheFramesCompleted) {
  std::string script;
  for (int i = 0; i < 4000; i++) script += i % 7 == 0 ? "{Up Left F1 0x8500 Right} " : i % 3 ? "wait:2 " : "Down ";
  const std::string keys = write("long.keys", script);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string record = dir.file("rec.keys"), trace = dir.file("live.jsonl");
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      harness::exec_with_env({EGASCENE_BINARY, "--play", keys, "--record", record, "--trace", trace},
                             {"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=500"});
    }
    KillUnlessReaped child{pid};
    // Well into the run, its own stop handling in place, when the signal comes.
    for (int i = 0; i < 30000 && lines_written(dir.path(), "live.jsonl") <= 21; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(lines_written(dir.path(), "live.jsonl"), 21u) << "signal " << sig << ": the run wrote no trace";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    child.reaped = true;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << sig;
    const std::string live = read_file(trace), recording = read_file(record);
    const std::size_t frames = lines(live) - 1;
    ASSERT_GT(frames, 20u) << "signal " << sig;
    EXPECT_EQ(live.find("\"quit\""), std::string::npos);
    EXPECT_NE(first_line(recording).find(", " + std::to_string(frames) + " frames\n"), std::string::npos) << recording;
    EXPECT_EQ(replay_trace({"--keys-file", record}), live) << "signal " << sig;
    EXPECT_EQ(replay_trace({"--keys-file", keys, "--frames", std::to_string(frames)}), live) << "signal " << sig;
  }
}

// The signals that end the run without its own shutdown, faults sent by
// kill(2) among them: the unfinished files are removed first, then the
// signal ends the program as it would have.
TEST_F(Session, OtherEndingSignalsLeaveNoUnfinishedFile) {
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  const std::string keys = write("long.keys", "Up wait:100000000\n");
  auto unfinished = [&] {
    std::vector<std::string> found;
    for (const auto &e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".part") found.push_back(e.path().filename().string());
    return found;
  };
  for (int sig : {SIGQUIT, SIGABRT, SIGUSR1, SIGSEGV, SIGBUS}) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      harness::exec_with_env({EGASCENE_BINARY, "--play", keys, "--record", "r.keys", "--trace", "t.jsonl"},
                             {"EGASCENE_DISPLAY=headless", "EGASCENE_FPS=500"});
    }
    KillUnlessReaped child{pid};
    // Both temporaries in place: a probe made and removed at the start would
    // show for a moment alone.
    auto both_written = [&] {
      const std::vector<std::string> found = unfinished();
      auto has = [&](const std::string &name) {
        return std::any_of(found.begin(), found.end(), [&](const std::string &f) { return f.find(name) != std::string::npos; });
      };
      return has("r.keys") && has("t.jsonl");
    };
    for (int i = 0; i < 10000 && !both_written(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(both_written()) << strsignal(sig) << ": the run wrote nothing";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    child.reaped = true;
#ifndef EGASCENE_UNDER_ASAN  // the address sanitizer answers faults with its own report and status
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": status " << status;
#endif
    EXPECT_EQ(unfinished(), std::vector<std::string>{}) << strsignal(sig);
    EXPECT_FALSE(fs::exists(dir.file("r.keys")) || fs::exists(dir.file("t.jsonl"))) << strsignal(sig);
  }
}

// No display can start here: a run that got as far as the display would
// print the Graphics Error line. These end before.
std::vector<std::string> no_display() { return {"EGASCENE_DISPLAY=window"}; }

struct Refusal {
  const char *name;
  std::vector<std::string> args, env;  // "DIR" stands for the test's directory
  int status;
  const char *error;  // standard error after "egascene: "; "DIR" as above
};

void PrintTo(const Refusal &r, std::ostream *out) { *out << r.name; }

class SessionRefuses : public Session, public testing::WithParamInterface<Refusal> {};

std::string with_dir(std::string text, const std::string &dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

TEST_P(SessionRefuses, BeforeTheDisplayOpens) {
  const Refusal &c = GetParam();
  write("bogus.keys", "Up wait:3\nLeft Bogus\n");
  write("open.keys", "Up {Left F1\n");
  write("cut.keys", "Up*3 Lef");
  const char binary[] = "Up \x1b[2J\x00 Left";
  write("binary.keys", std::string(binary, sizeof binary - 1));
  write("cut-rec.keys", "# egascene 1.0.0 recording, display window, 70 frames per second, 12 frames\nUp*3 wait:5\n");
  write("ok.keys", "Up wait:3\n");
  fs::create_symlink("ok.keys", dir.file("link.keys"));
  fs::create_directory(dir.file("sub"));
  const std::string driver = read_file(dir.file("EGAVGA.BGI"));
  std::vector<std::string> args, env = no_display();
  for (const std::string &a : c.args) args.push_back(with_dir(a, dir.path()));
  for (const std::string &e : c.env) env.push_back(with_dir(e, dir.path()));
  const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  std::vector<std::string> argv{EGASCENE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const harness::ProcessResult r = harness::run_process(argv, dir.path(), env);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "egascene: " + with_dir(c.error, dir.path()) + "\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before) << "no file made";
  EXPECT_EQ(read_file(dir.file("ok.keys")), "Up wait:3\n");
  EXPECT_EQ(read_file(dir.file("EGAVGA.BGI")), driver);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRefuses,
    testing::Values(
        Refusal{"UnknownKey", {"--play", "DIR/bogus.keys", "--record", "DIR/r"}, {}, 2,
                "DIR/bogus.keys: line 2: bad key token 'Bogus': unknown key"},
        Refusal{"OpenGroup", {"--play-then-quit", "DIR/open.keys"}, {}, 2,
                "DIR/open.keys: line 1: bad key token '{Left': the group is not closed with '}'"},
        Refusal{"CutShort", {}, {"EGASCENE_PLAY=DIR/cut.keys"}, 2, "DIR/cut.keys: line 1: bad key token 'Lef': unknown key"},
        Refusal{"Garbage", {"--play", "DIR/binary.keys"}, {}, 2,
                "DIR/binary.keys: line 1: bad key token '\\x1b[2J\\x00': unknown key"},
        // Cut where a token ends: it still parses, but its first line tells.
        Refusal{"RecordingCutAtATokenEnd", {"--play", "DIR/cut-rec.keys"}, {}, 2,
                "DIR/cut-rec.keys: line 1: the first line says the recording holds 12 frames, but its keys make 8: "
                "it was cut short or changed"},
        Refusal{"NoSuchScript", {"--play", "DIR/none.keys"}, {}, 2,
                "DIR/none.keys: cannot read the key script: No such file or directory"},
        Refusal{"RecordIntoADirectory", {"--record", "DIR/sub"}, {}, 2, "DIR/sub: a directory, where a file is wanted"},
        Refusal{"RecordWhereNoDirectoryIs", {"--record", "DIR/none/r.keys"}, {}, 1,
                "DIR/none/r.keys: No such file or directory"},
        Refusal{"RecordAndTraceOneFile", {"--record", "DIR/x", "--trace", "DIR/./x"}, {}, 2,
                "--record DIR/x and --trace DIR/./x name the same file"},
        Refusal{"SettingsNameOneFile", {}, {"EGASCENE_RECORD=DIR/x", "EGASCENE_TRACE=DIR/x"}, 2,
                "EGASCENE_RECORD DIR/x and EGASCENE_TRACE DIR/x name the same file"},
        // No output may be a file the run reads, however it is named.
        Refusal{"TraceOverThePlayedScript", {"--play", "DIR/ok.keys", "--trace", "DIR/ok.keys"}, {}, 2,
                "--trace DIR/ok.keys is --play DIR/ok.keys, which the run reads"},
        Refusal{"RecordOverThePlayedScriptThroughALink", {"--play-then-quit", "DIR/ok.keys", "--record", "DIR/link.keys"},
                {}, 2, "--record DIR/link.keys is --play-then-quit DIR/ok.keys, which the run reads"},
        Refusal{"SettingsOverThePlayedScript", {}, {"EGASCENE_PLAY=DIR/./ok.keys", "EGASCENE_TRACE=DIR/ok.keys"}, 2,
                "EGASCENE_TRACE DIR/ok.keys is EGASCENE_PLAY DIR/./ok.keys, which the run reads"},
        Refusal{"RecordOverTheDriverFile", {"--record", "EGAVGA.BGI"}, {}, 2,
                "--record EGAVGA.BGI is the driver file EGAVGA.BGI, which the run reads"},
        Refusal{"TraceOverTheDriverFileByAnotherName", {"--trace", "./EGAVGA.BGI"}, {}, 2,
                "--trace ./EGAVGA.BGI is the driver file EGAVGA.BGI, which the run reads"},
        Refusal{"BothPlaySettings", {}, {"EGASCENE_PLAY=DIR/a", "EGASCENE_PLAY_THEN_QUIT=DIR/b"}, 2,
                "EGASCENE_PLAY and EGASCENE_PLAY_THEN_QUIT are both set: set one"},
        Refusal{"BothPlayOptions", {"--play", "DIR/a", "--play-then-quit", "DIR/b"}, {}, 2,
                "give one of --play and --play-then-quit (see egascene --help)"},
        Refusal{"EmptyFileName", {"--record="}, {}, 2, "--record needs a file name (see egascene --help)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Under an address-space limit that leaves room for the program but not for
// the recording's memory or the script to play, both taken before anything
// starts: one line and status 1, no file, not an abort.
TEST_F(Session, OutOfMemoryAtTheStartIsAnErrorLine) {
#ifdef EGASCENE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
  const std::string small = write("small.keys", "Up*3 wait:2\n");
  std::string words;
  for (int i = 0; i < 1 << 20; i++) words += "a b wait:1 Left\n";  // 16 MiB
  const std::string big = write("big.keys", words);
  const std::string limited = "ulimit -v 40960 && exec \"$0\" \"$@\"";
  auto run = [&](const std::vector<std::string> &args) {
    std::vector<std::string> argv{"/bin/sh", "-c", limited, EGASCENE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return harness::run_process(argv, dir.path(), {"PATH=/usr/bin:/bin", "EGASCENE_DISPLAY=headless", "EGASCENE_FPS=0"}, 60);
  };
  const harness::ProcessResult plain = run({"--play-then-quit", small, "--trace", dir.file("t.jsonl")});
  ASSERT_EQ(plain.status, 0) << "the limit leaves no room for the program itself: " << plain.err;
  for (const auto &args : {std::vector<std::string>{"--play-then-quit", small, "--record", dir.file("r.keys")},
                           std::vector<std::string>{"--play-then-quit", big}}) {
    const harness::ProcessResult r = run(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_EQ(r.err, "egascene: out of memory\n") << args.back();
  }
  EXPECT_FALSE(fs::exists(dir.file("r.keys")));
}

// The replay tool reads recordings by the same rule.
TEST_F(Session, TheReplayToolRefusesACutRecordingToo) {
  const std::string cut = write("cut.keys", "# egascene 1.0.0 recording, display terminal, unpaced, 3 frames\nUp\n");
  const harness::ProcessResult r = replay_test::run_replay({"--keys-file", cut, "--trace", dir.file("t.jsonl")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "egascene-replay: " + cut +
                       ": line 1: the first line says the recording holds 3 frames, but its keys make 1: it was cut "
                       "short or changed\n");
  EXPECT_FALSE(fs::exists(dir.file("t.jsonl")));
}

// An option names its file before the setting does: the setting's file is
// neither read nor written.
TEST_F(Session, OptionsComeBeforeSettings) {
  const std::string script = write("script.keys", "Up wait:3\n");
  const harness::ProcessResult r = egascene({"--play-then-quit", script, "--record", dir.file("by-option.keys")},
                                            {"EGASCENE_PLAY=" + dir.file("none.keys"), "EGASCENE_RECORD=" + dir.file("by-setting.keys")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.file("by-option.keys")));
  EXPECT_FALSE(fs::exists(dir.file("by-setting.keys")));
}

}  // namespace
