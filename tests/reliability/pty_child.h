// The program on a pseudo-terminal of the test's own: the terminal's size
// and state are the test's to change and to check after the program ended.
// Everything the program writes to the terminal is collected; standard error
// goes to a file, so that sanitizer reports are seen apart from the picture.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/child.h"

namespace reliability {

class PtyChild {
 public:
  // `cols` x `rows` may be 0 x 0: a terminal that reports no size.
  PtyChild(const std::vector<std::string> &argv, const std::string &cwd, const std::vector<std::string> &env,
           int cols, int rows);
  ~PtyChild();
  PtyChild(const PtyChild &) = delete;
  PtyChild &operator=(const PtyChild &) = delete;

  pid_t pid() const { return process_.pid(); }
  // Changes the terminal's size; the kernel tells the program (SIGWINCH).
  void resize(int cols, int rows);
  // Types `bytes` on the terminal's keyboard, as fast as the program takes
  // them; returns how many it took within the time.
  std::size_t type(const std::string &bytes, double timeout_seconds);
  std::size_t output_size();
  // Closes the terminal's other side, as a terminal window closing does.
  void hang_up();
  // Waits until the program has written `text` to the terminal, at or after
  // byte `from` of what it wrote.
  bool wait_for_output(const std::string &text, double timeout_seconds, std::size_t from = 0);
  // Waits until the program has written more than `size` bytes in all.
  bool wait_for_output_beyond(std::size_t size, double timeout_seconds);
  // Waits until the program is stopped by a signal.
  bool wait_until_stopped(double timeout_seconds);
  bool running() { return process_.running(); }
  void send(int sig) { process_.send(sig); }
  Outcome wait(double timeout_seconds);  // out: what it wrote to the terminal

  // The terminal's state now, and as it was before the program started.
  termios state() const;
  // Sets the terminal's modes, as a shell or another program on it does.
  void set_state(const termios &t);
  const termios &initial_state() const { return initial_; }

 private:
  void drain();
  bool wait_until(const std::function<bool()> &done, double timeout_seconds);

  Process process_;
  int master_ = -1, slave_ = -1;
  termios initial_{};
  std::string err_path_;
  std::mutex mutex_;
  std::string output_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// Same modes and control characters: the terminal was given back as found.
bool same_terminal_state(const termios &a, const termios &b);

}  // namespace reliability
