/*
 * Runs a program in a forked child whose output goes to two temporary files, and follows it by pid
 * until it is reaped. The first waitpid that collects the child sets `reaped_`, and the later
 * calls go by that flag instead of touching the pid again. A Child is built, perhaps signalled,
 * then waited for, which reads the files back; its destructor kills what still runs and deletes
 * them.
 */
#include "tests/reliability/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/harness.h"

namespace reliability {
namespace {

using Clock = std::chrono::steady_clock;

std::string temp_file(const char *tag) {
  std::string pattern = std::string("/tmp/egascene-child-") + tag + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  return pattern;
}

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The mask of signals that the process catches, from /proc/PID/status.
unsigned long long caught_signals(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("SigCgt:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 16);
  return 0;
}

}  // namespace

Child::Child(const std::vector<std::string> &argv, const std::string &cwd, const std::vector<std::string> &env,
             unsigned long long address_space)
    : out_path_(temp_file("out")), err_path_(temp_file("err")) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path_.c_str(), O_WRONLY | O_TRUNC);
    int err = open(err_path_.c_str(), O_WRONLY | O_TRUNC);
    // _exit, unlike exit, leaves the parent's atexit handlers and unflushed stdio buffers, copied
    // by fork, alone.
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The test may have blocked or ignored signals; the program starts clean.
    sigset_t none;
    // A blocked mask and ignored signals both survive exec, so they are undone here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; sig++)
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    if (address_space) {
      rlimit limit{address_space, address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    harness::exec_with_env(argv, env);
  }
  process_.started(pid);
}

Child::~Child() {
  process_.end();
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

bool Child::wait_until_catching(int sig, double timeout_seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (Clock::now() < deadline) {
    if (!running()) return false;
    if (catches_signal(process_.pid(), sig)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

bool Process::running() {
  if (reaped_) return false;
  // With WNOHANG the call gives 0 while the child runs, leaving the status untouched.
  if (waitpid(pid_, &raw_status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

void Process::send(int sig) {
  // Until it is reaped, an ended child keeps its pid, so the signal cannot reach an unrelated
  // process.
  if (!reaped_) kill(pid_, sig);
}

void Process::wait(double timeout_seconds, Outcome *o) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (running()) {
    if (Clock::now() >= deadline) {
      o->timed_out = true;
      kill(pid_, SIGKILL);
      // Blocks until the kill has taken effect. A child that ended by itself just before keeps its
      // own status, with `timed_out` still set.
      waitpid(pid_, &raw_status_, 0);
      reaped_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  o->exited = WIFEXITED(raw_status_);
  // An exit with 1 gives status 1 and signal 0; a death by SIGKILL gives status -1 and signal 9.
  o->status = o->exited ? WEXITSTATUS(raw_status_) : -1;
  o->signal = WIFSIGNALED(raw_status_) ? WTERMSIG(raw_status_) : 0;
}

void Process::end() {
  // The pid is -1 before `started`, and kill(-1, ...) would signal every process the user may
  // signal.
  if (reaped_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

Outcome Child::wait(double timeout_seconds) {
  Outcome o;
  process_.wait(timeout_seconds, &o);
  o.out = slurp(out_path_);
  o.err = slurp(err_path_);
  return o;
}

// Signal n is bit n - 1: SIGTERM, 15, is tested with 0x4000.
bool catches_signal(pid_t pid, int sig) { return caught_signals(pid) & (1ull << (sig - 1)); }

std::vector<std::string> environment(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace reliability
