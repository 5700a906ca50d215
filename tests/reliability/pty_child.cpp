/*
 * Runs a program as leader of its own session on a new pseudo-terminal and lets a test act as the
 * person and window on the other side. The constructor forks the program and then starts a reader
 * thread, which moves terminal output into one growing string. The waiting calls poll that string
 * or the process state from the test's thread, so the string is shared under the mutex, as is the
 * change of the master descriptor at hang-up. Standard error bypasses this path and is read from
 * its file in wait().
 */
#include "tests/reliability/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/harness.h"

namespace reliability {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyChild::PtyChild(const std::vector<std::string> &argv, const std::string &cwd, const std::vector<std::string> &env,
                   int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  // Taken before the fork, so the program cannot have changed the modes yet.
  tcgetattr(slave_, &initial_);
  char pattern[] = "/tmp/egascene-pty-err-XXXXXX";
  int err = mkstemp(pattern);
  if (err < 0) throw std::runtime_error("mkstemp");
  err_path_ = pattern;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Must precede TIOCSCTTY: only a session leader without a terminal can acquire one.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);  // the program's controlling terminal, as in a terminal window
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(err, 2);
    close(master_);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // A blocked-signal mask survives exec, so one inherited from the test would keep signals from
    // the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    harness::exec_with_env(argv, env);
  }
  process_.started(pid);
  close(err);
  reader_ = std::thread([this] { drain(); });
}

PtyChild::~PtyChild() {
  // The reader is joined before its descriptor is closed; its 20 ms poll limit lets it notice
  // stop_ even when no output comes.
  process_.end();
  stop_ = true;
  reader_.join();
  if (master_ >= 0) close(master_);
  close(slave_);
  unlink(err_path_.c_str());
}

// Reads the terminal's output as it comes, so that the program never waits
// on a full terminal.
void PtyChild::drain() {
  char buf[65536];
  while (!stop_) {
    int fd;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd = master_;
    }
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // With an error or hang-up pending, poll returns at once, so this pause keeps the loop from
      // spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buf, static_cast<std::size_t>(n));
  }
}

void PtyChild::resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

std::size_t PtyChild::type(const std::string &bytes, double timeout_seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
  std::size_t done = 0;
  while (done < bytes.size() && Clock::now() < deadline) {
    pollfd p{master_, POLLOUT, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    // A write may take only part, so `done` advances by what was accepted: 10000 bytes need at
    // least three writes.
    ssize_t n = write(master_, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t PtyChild::output_size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_.size();
}

void PtyChild::hang_up() {
  std::lock_guard<std::mutex> lock(mutex_);
  close(master_);
  // The -1 ends the reader's loop and keeps the destructor from closing the descriptor again.
  master_ = -1;
}

namespace {

// The state letter of /proc/PID/stat: R, S, T (stopped), Z...
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name may itself hold spaces and parentheses, so the last one counts: in "12 (a)
  // b) S 1" it is at index 8 and the state at 10.
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

}  // namespace

// False as soon as the program has ended.
bool PtyChild::wait_until(const std::function<bool()> &done, double timeout_seconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (Clock::now() < deadline) {
    // Tested before running(), so output already collected counts even after the program has
    // ended.
    if (done()) return true;
    if (!running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool PtyChild::wait_for_output(const std::string &text, double timeout_seconds, std::size_t from) {
  return wait_until(
      [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        // Searches everything collected, so text split across two reads is still found.
        return output_.size() > from && output_.find(text, from) != std::string::npos;
      },
      timeout_seconds);
}

bool PtyChild::wait_for_output_beyond(std::size_t size, double timeout_seconds) {
  return wait_until([&] { return output_size() > size; }, timeout_seconds);
}

bool PtyChild::wait_until_stopped(double timeout_seconds) {
  return wait_until([&] { return process_state(pid()) == 'T'; }, timeout_seconds);
}

Outcome PtyChild::wait(double timeout_seconds) {
  Outcome o;
  process_.wait(timeout_seconds, &o);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last bytes through the reader
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied, not moved: the reader may still append, and later searches need the same offsets.
    o.out = output_;
  }
  std::ifstream in(err_path_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  o.err = s.str();
  return o;
}

termios PtyChild::state() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void PtyChild::set_state(const termios &t) { tcsetattr(slave_, TCSANOW, &t); }

bool same_terminal_state(const termios &a, const termios &b) {
  // Compared by field, because a memcmp of the whole struct would also compare padding.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace reliability
