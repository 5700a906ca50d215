// A shell in a detached tmux pane of a fixed size, on a tmux server of its
// own: the tests type into it, send keys and read the pane with its colours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/terminal/screen_model.h"

namespace tmux_pane {

class Pane {
 public:
  // The shell starts in `dir` with exactly `env` added to a plain
  // environment (no window system, no COLORTERM); its prompt is kPrompt.
  Pane(int cols, int rows, const std::string &dir, const std::vector<std::string> &env = {});
  ~Pane();
  Pane(const Pane &) = delete;
  Pane &operator=(const Pane &) = delete;

  static constexpr const char *kPrompt = "egascene$";

  // Types a command line and Enter.
  void run(const std::string &command_line);
  // tmux key names: F1, Left, Escape, C-c.
  void keys(const std::vector<std::string> &names);
  void resize(int cols, int rows);
  screen_model::Screen capture();
  // A pane or cursor variable, e.g. "#{alternate_on}".
  std::string query(const std::string &format);
  // Polls the pane until `done` holds for it; false after `seconds`.
  bool wait_for(const std::function<bool(const screen_model::Screen &)> &done, double seconds = 10);

 private:
  std::string tmux(std::vector<std::string> args);
  std::string socket_;
  int cols_, rows_;
};

// The row of the first line that starts with `text`, or -1.
int find_line(const screen_model::Screen &s, const std::string &text);
// The row of the line `echo status=$?` printed ("status=" and digits alone),
// or -1; the typed command line, wrapped at the pane's edge, may also start a
// row with "status=".
int status_line(const screen_model::Screen &s);

}  // namespace tmux_pane
