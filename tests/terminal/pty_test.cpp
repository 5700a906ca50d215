// The built program on a pseudo-terminal of the test's own, for what a tmux
// pane cannot show: a terminal whose reader stops reading, and the modes the
// program sets while it runs.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool same_modes(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// egascene on a new pseudo-terminal of `cols` x `rows` cells, in the
// terminal's modes as the kernel makes them for a new one, with `settings`
// added to its environment.
class PtyProgram {
 public:
  PtyProgram(int cols, int rows, std::initializer_list<std::pair<const char *, const char *>> settings = {}) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    // The modes found are read before the program can change them.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave, &found_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(127);
      if (chdir(EGASCENE_BUILD_DIR) != 0) _exit(127);
      freopen("/dev/null", "w", stderr);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("EGASCENE_DISPLAY", "terminal", 1);
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);  // the most bytes a frame
      for (const auto &[name, value] : settings) setenv(name, value, 1);
      execl(EGASCENE_BINARY, EGASCENE_BINARY, static_cast<char *>(nullptr));
      _exit(127);
    }
    close(slave);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  std::string output;  // what the last read read

  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  const termios &modes_found() const { return found_; }
  termios modes_now() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

  // Reads what the program wrote until it has written `bytes`, for at most
  // `seconds`; the count read. What was read is in `output`.
  std::size_t read_at_least(std::size_t bytes, double seconds) {
    output.clear();
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char chunk[4096];
    while (output.size() < bytes && Clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      output.append(chunk, static_cast<std::size_t>(n));
    }
    return output.size();
  }
  // All the program writes in the next `seconds`.
  const std::string &read_for(double seconds) {
    read_at_least(std::string::npos, seconds);
    return output;
  }

  // Bytes typed on the terminal's keyboard.
  void type(const std::string &bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  void resize(int cols, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // The program's wait status once it has ended, within `seconds`.
  std::optional<int> ended_within(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!status_ && Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  termios found_{};
  std::optional<int> status_;
};

// SIGTERM and SIGHUP end the program cleanly even while its output does not
// drain: the picture of 600 x 200 cells in 24-bit colour is far more than a
// pseudo-terminal holds, and nobody reads it.
TEST(TerminalPty, QuitSignalsEndItWhileNoOneReadsItsOutput) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtyProgram program(600, 200);
    ASSERT_TRUE(program.started());
    ASSERT_GT(program.read_at_least(1, 10), 0u) << "signal " << sig << ": nothing written";
    // Frames drawn in full, again and again, and the reading stops.
    for (int i = 0; i < 4; i++) {
      program.resize(i % 2 ? 600 : 599, 200);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(program.pid(), sig), 0);
    std::optional<int> status = program.ended_within(5);
    ASSERT_TRUE(status.has_value()) << "signal " << sig << ": still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "signal " << sig << ": status " << *status;
    EXPECT_TRUE(same_modes(program.modes_now(), program.modes_found())) << "signal " << sig;
  }
}

// A break on the line (Ctrl+Break on the Linux console) is a SIGINT while
// the program runs, whatever the terminal had (a new pseudo-terminal has no
// BRKINT); the modes are given back as found.
TEST(TerminalPty, ABreakIsASigintWhileItRunsAndTheModesComeBackAsFound) {
  PtyProgram program(80, 24);
  ASSERT_TRUE(program.started());
  ASSERT_FALSE(program.modes_found().c_iflag & BRKINT);
  ASSERT_GT(program.read_at_least(1, 10), 0u);
  termios running = program.modes_now();
  EXPECT_TRUE(running.c_iflag & BRKINT);
  EXPECT_FALSE(running.c_iflag & IGNBRK);
  EXPECT_TRUE(running.c_lflag & ISIG);
  ASSERT_EQ(kill(program.pid(), SIGINT), 0);
  std::optional<int> status = program.ended_within(5);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(same_modes(program.modes_now(), program.modes_found()));
}

// A key lost to the full buffer rings the terminal's bell; another lost at
// once, while the tone would still sound, adds none; EGASCENE_BEEP=off
// silences it.
TEST(TerminalPty, AKeyLostToTheFullBufferRingsTheBell) {
  const std::string f1 = "\x1bOP", f12 = "\x1b[24~";
  const auto bells = [](const std::string &bytes) { return std::count(bytes.begin(), bytes.end(), '\a'); };
  for (const char *beep : {"on", "off"}) {
    PtyProgram program(80, 24, {{"EGASCENE_BEEP", beep}});
    ASSERT_TRUE(program.started());
    ASSERT_GT(program.read_at_least(1, 10), 0u) << beep;
    program.type(f12);  // stepping: the program takes no key
    program.read_for(0.2);
    std::string fifteen;
    for (int i = 0; i < 15; i++) fifteen += f1;
    program.type(fifteen);
    EXPECT_EQ(bells(program.read_for(0.3)), 0) << beep << ": the buffer holds 15";
    program.type(f1 + f1);
    EXPECT_EQ(bells(program.read_for(0.3)), beep[1] == 'n' ? 1 : 0) << beep;
    program.type(f1);
    EXPECT_EQ(bells(program.read_for(0.3)), beep[1] == 'n' ? 1 : 0) << beep;
  }
}

}  // namespace
