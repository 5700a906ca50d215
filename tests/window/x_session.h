// Test support for the window back-end: a virtual X server of its own, the
// program started on it, the tools that look at and type into its window,
// and the pictures the program is expected to show, drawn headless.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xtest {

// Output of a finished helper command.
struct Output {
  int status = -1;
  std::string out;
};

// Runs `argv` (found on PATH) with `env` added to this process's own
// environment; gives up after `timeout_s`.
Output run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}, double timeout_s = 10);

// The environment of a user's desktop session: a display and little else,
// with `extra` added (a setting given again replaces the one here). In the
// sanitizer build, the desktop libraries' own leaks are told apart by full
// stacks and left out.
std::vector<std::string> desktop_env(const std::vector<std::string> &extra);

// An Xvfb on a free display number, stopped at destruction; `depth` bits a
// pixel.
class VirtualScreen {
 public:
  VirtualScreen(int width = 1280, int height = 1024, int depth = 24);
  ~VirtualScreen();
  const std::string &display() const { return display_; }
  std::string env() const { return "DISPLAY=" + display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A started program: standard input from /dev/null, standard output and
// errors to files in `files` (its working directory when empty).
class Process {
 public:
  Process(const std::string &binary, const std::string &cwd, const std::vector<std::string> &env,
          const std::string &files = "");
  ~Process();
  pid_t pid() const { return pid_; }
  // The exit status (128 + signal when killed), or -1 if still running after
  // `timeout_s`.
  int wait(double timeout_s);
  std::string output() const;  // what it wrote on standard output
  std::string errors() const;  // and on standard error

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_path_, err_path_;
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

// The window called `title` once it is mapped, or "" after `timeout_s`.
std::string find_window(const VirtualScreen &screen, const std::string &title, double timeout_s = 20);
bool window_exists(const VirtualScreen &screen, const std::string &id);
Image capture(const VirtualScreen &screen, const std::string &id);
// Asks the window to close, as a window manager's close button does.
void request_close(const VirtualScreen &screen, const std::string &id);

// Counts the top-level windows created and mapped on a screen from its
// construction on.
class MapWatcher {
 public:
  explicit MapWatcher(const VirtualScreen &screen);
  ~MapWatcher();
  struct Counts {
    int created = 0, mapped = 0;
  };
  Counts counts();

 private:
  void *display_;
  Counts counts_;
};

// What the program draws, run headless in a child process: the visible page
// after `frames` frames, with key words typed at the start of given frames.
struct KeyAt {
  int frame;
  std::uint16_t word;
};
std::vector<std::uint8_t> expected_page(int frames, const std::vector<KeyAt> &keys = {});

// An indexed PNG as the program writes them: its size, pixel shape (pHYs)
// and palette indices; empty when the file is missing or not indexed.
struct Png {
  int width = 0, height = 0;
  unsigned per_x = 0, per_y = 0;
  std::vector<std::uint8_t> indices;
};
Png read_png(const std::string &path);
// "" once the window's title is `title` (within a patient wait), else the
// last title seen.
std::string wait_for_title(const VirtualScreen &screen, const std::string &id, const std::string &title);
// Whether `path` exists within a patient wait.
bool wait_for_file(const std::string &path, double timeout_s = 15);

// 0xRRGGBB of a palette index.
std::uint32_t rgb_of(int index);

// The page pixels that `area` of `image` does not show in their colours,
// each looked at in the window pixel under its centre; `first` describes the
// first of them.
int mismatches(const Image &image, int x0, int y0, int w, int h, const std::vector<std::uint8_t> &page,
               std::string *first = nullptr);

}  // namespace xtest
