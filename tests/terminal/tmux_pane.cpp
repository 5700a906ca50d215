/*
 * Drives a real shell through the tmux command line: each action forks one tmux client, waits for
 * it to end and takes its printed output as a string. The constructor's first command starts a
 * server on a socket name of the pane's own, later calls reach it by that name, and the destructor
 * kills it. Waiting is done by polling: the pane is captured into a fresh model screen and tested
 * again and again.
 */
#include "tests/terminal/tmux_pane.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/exec_with_env.h"

namespace tmux_pane {
namespace {

constexpr const char *kTmux = "/usr/bin/tmux";

// Runs argv with exactly `env`, stdin from /dev/null; its standard output.
// The output goes through an unlinked file, not a pipe: the tmux server,
// started by the first command, keeps the descriptor and would hold a pipe
// open for ever.
std::string output_of(const std::vector<std::string> &argv, const std::vector<std::string> &env) {
  char name[] = "/tmp/egascene-tmux-out-XXXXXX";
  int out = mkstemp(name);
  if (out < 0) throw std::runtime_error("mkstemp");
  unlink(name);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out, 1);
    dup2(null_fd, 2);
    harness::exec_with_env(argv, env);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string text;
  char buf[65536];
  // The child wrote through the same open file, so the shared offset stands at the end; pread with
  // its own offset reads from the start without a seek.
  for (off_t at = 0;;) {
    ssize_t n = pread(out, buf, sizeof buf, at);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  close(out);
  return text;
}

const std::vector<std::string> kServerEnv = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};

}  // namespace

Pane::Pane(int cols, int rows, const std::string &dir, const std::vector<std::string> &env) : cols_(cols), rows_(rows) {
  if (access(kTmux, X_OK) != 0) throw std::runtime_error("tmux is not installed (tools/packages/terminal.txt)");
  static std::atomic<int> count{0};
  // Process id and counter together keep apart the servers of test programs running at once and of
  // several panes in one.
  socket_ = "egascene-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                                   "-c", dir, "--", "/usr/bin/env", std::string("PS1=") + kPrompt + " "};
  // These come after PS1, so a PS1 in `env` would replace the prompt that the wait below looks
  // for.
  args.insert(args.end(), env.begin(), env.end());
  args.push_back("/bin/sh");
  tmux(args);
  if (!wait_for([](const screen_model::Screen &s) { return find_line(s, kPrompt) >= 0; }))
    throw std::runtime_error("the shell in the tmux pane did not start");
}

Pane::~Pane() { tmux({"kill-server"}); }

std::string Pane::tmux(std::vector<std::string> args) {
  args.insert(args.begin(), {kTmux, "-L", socket_, "-f", "/dev/null"});
  return output_of(args, kServerEnv);
}

void Pane::run(const std::string &command_line) {
  // With -l the text is typed literally, even where it spells a key name; Enter must therefore be
  // a command of its own.
  tmux({"send-keys", "-l", command_line});
  tmux({"send-keys", "Enter"});
}

void Pane::keys(const std::vector<std::string> &names) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void Pane::resize(int cols, int rows) {
  // capture() sizes its model from these, so they must follow the window.
  cols_ = cols;
  rows_ = rows;
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

screen_model::Screen Pane::capture() {
  screen_model::Screen s(cols_, rows_);
  // -e keeps the colours and -N the trailing spaces, whose backgrounds the tests may compare.
  s.feed(tmux({"capture-pane", "-e", "-p", "-N"}));
  return s;
}

std::string Pane::query(const std::string &format) {
  std::string text = tmux({"display-message", "-p", format});
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool Pane::wait_for(const std::function<bool(const screen_model::Screen &)> &done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Tested before the deadline, so `done` is asked at least once even with `seconds` 0.
    if (done(capture())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int find_line(const screen_model::Screen &s, const std::string &text) {
  for (int row = 0; row < s.rows(); row++)
    if (s.text(row).rfind(text, 0) == 0) return row;
  return -1;
}

int status_line(const screen_model::Screen &s) {
  for (int row = 0; row < s.rows(); row++) {
    const std::string text = s.text(row);
    // "status=" is 7 characters: "status=0" passes, while "status=" alone and "status=$?" do not.
    if (text.rfind("status=", 0) == 0 && text.size() > 7 &&
        text.find_first_not_of("0123456789", 7) == std::string::npos)
      return row;
  }
  return -1;
}

}  // namespace tmux_pane
