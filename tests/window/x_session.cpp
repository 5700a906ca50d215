/*
 * Drives real programs on a virtual X screen and checks what they draw against a reference page. A
 * VirtualScreen supplies the display, Process or run start programs, and the window helpers find,
 * capture, rename-check or close windows by the id that find_window returns. The reference comes
 * from expected_page, which runs the program's own main in a forked child with a headless display
 * and takes one page of palette indices through a pipe. Finally, mismatches samples a captured
 * window at the centre of each page pixel and compares colours through the palette.
 */
#include "tests/window/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/ega_palette.h"
#include "platform/graphics/hooks.h"
#include "platform/host/headless_display.h"
#include "platform/host/host.h"
#include "platform/runtime/program_main.h"

extern char **environ;

namespace xtest {
namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings themselves, so the vector passed in must outlive it and stay
// unchanged. The closing null is what the exec calls need to find the end of the list.
std::vector<char *> c_strings(std::vector<std::string> &strings) {
  std::vector<char *> v;
  for (auto &s : strings) v.push_back(s.data());
  v.push_back(nullptr);
  return v;
}

std::vector<std::string> environment_with(const std::vector<std::string> &extra) {
  std::vector<std::string> env;
  for (char **e = environ; *e; e++) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Status of a child that ended, as a shell reports it.
int status_of(int wait_status) {
  // An exit code of 3 stays 3, while death by SIGKILL (9) becomes 137. The result is never
  // negative, which lets Process use negative values for a child that is still running.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

}  // namespace

// Starts from a short fixed list instead of inheriting the caller's environment, so a setting such
// as DISPLAY must come in through extra. Entries in extra must have the form NAME=value.
std::vector<std::string> desktop_env(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  const char *asan = getenv("ASAN_OPTIONS");
  // Options already set for the tests are kept in front, joined by a colon: "a=1" gives
  // "ASAN_OPTIONS=a=1:fast_unwind_on_malloc=0".
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "fast_unwind_on_malloc=0");
  env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" EGASCENE_LEAK_SUPPRESSIONS);
  if (const char *ubsan = getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
  for (const std::string &e : extra) {  // a setting given again replaces the one above
    // The name keeps its '=', so that replacing "HOME=" leaves an entry such as "HOMEPAGE=" alone.
    std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string &v) { return v.rfind(name, 0) == 0; });
    env.push_back(e);
  }
  return env;
}


// Collects standard output until the program closes it or time runs out; standard error is
// discarded. A program that could not be started gives status 127, and one killed at the deadline
// gives 137.
Output run(const std::vector<std::string> &argv, const std::vector<std::string> &env, double timeout_s) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = argv, envs = environment_with(env);
  // Built before the fork, so the child has nothing left to do but rearrange descriptors and exec.
  auto c_args = c_strings(args), c_env = c_strings(envs);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(null, 2);
    close(out[0]);
    execvpe(c_args[0], c_args.data(), c_env.data());
    _exit(127);
  }
  // While the parent held this end open, read would never report end of file and the loop would
  // run until the deadline.
  close(out[1]);
  Output result;
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // A poll that times out or is interrupted goes back to the deadline check. When the writer has
    // gone, poll reports it and the read below returns 0, which ends the loop.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[65536];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    result.out.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  result.status = status_of(ws);
  return result;
}

// The server picks a free display number itself and reports it through the pipe, so screens
// running side by side do not collide. With -noreset it keeps its state when the last client
// disconnects, which happens often here because each helper opens its own short connection.
VirtualScreen::VirtualScreen(int width, int height, int depth) {
  int fd[2];
  if (pipe(fd) != 0) throw std::runtime_error("pipe");
  std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  pid_ = fork();
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(fd[0]);
    std::string displayfd = std::to_string(fd[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", displayfd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  // Xvfb writes the display number it took once it accepts clients.
  std::string number;
  char c;
  // The number is read a byte at a time up to the newline, with ten seconds allowed for each byte.
  // If Xvfb cannot be started, the child's exit closes the pipe and the number stays empty.
  pollfd p{fd[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0 && read(fd[0], &c, 1) == 1 && c != '\n') number += c;
  close(fd[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  // For kill, zero and negative ids address whole groups of processes, so they must not get past
  // this point.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// The env given is the program's entire environment, and nothing is inherited. Output and errors
// go to numbered files in files, or in cwd when that is empty, so several processes can share a
// directory.
Process::Process(const std::string &binary, const std::string &cwd, const std::vector<std::string> &env,
                 const std::string &files) {
  static int started = 0;
  std::string stem = (files.empty() ? cwd : files) + "/process-" + std::to_string(++started);
  out_path_ = stem + "-output.txt";
  err_path_ = stem + "-errors.txt";
  std::vector<std::string> args = {binary}, envs = env;
  auto c_args = c_strings(args), c_env = c_strings(envs);
  pid_ = fork();
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDONLY);
    // Opened before chdir, so relative log paths resolve against the parent's directory, where
    // output() and errors() look for them. A relative binary path, by contrast, is resolved from
    // cwd.
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(c_args[0], c_args.data(), c_env.data());
    _exit(127);
  }
}

// A program still running is killed and then given up to five seconds to be reaped.
Process::~Process() {
  if (wait(0) < 0) {
    kill(pid_, SIGKILL);
    wait(5);
  }
}

// Returns the exit status, or a negative value if the program is still running at the deadline.
// The status is kept because a child can be reaped only once; later calls return it at once. The
// child is checked before the clock, so a timeout of 0 still makes one check.
int Process::wait(double timeout_s) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (status_ < 0) {
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) {
      status_ = status_of(ws);
      break;
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

namespace {

// A file that cannot be opened reads as an empty string.
std::string contents(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string Process::output() const { return contents(out_path_); }
std::string Process::errors() const { return contents(err_path_); }

// The title is placed in a regular expression anchored at both ends, so special characters in it
// act as a pattern. The first id is returned if several windows match, and an empty string if none
// appears in time. At least one search is made, even with a timeout of 0.
std::string find_window(const VirtualScreen &screen, const std::string &title, double timeout_s) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  do {
    Output o = run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, {screen.env()});
    if (o.status == 0 && !o.out.empty()) return o.out.substr(0, o.out.find('\n'));
    pause_briefly();
  } while (Clock::now() < deadline);
  return "";
}

bool window_exists(const VirtualScreen &screen, const std::string &id) {
  return run({"xwininfo", "-id", id}, {screen.env()}).status == 0;
}

// Gets the window as a binary PPM on standard output and parses it here. Any failure, including
// too few pixel bytes, yields a default Image.
Image capture(const VirtualScreen &screen, const std::string &id) {
  Output o = run({"import", "-window", id, "-depth", "8", "ppm:-"}, {screen.env()});
  Image image;
  std::istringstream in(o.out);
  std::string magic;
  int max = 0;
  in >> magic >> image.width >> image.height >> max;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // pixel values that happen to look like spaces.
  in.get();
  if (o.status != 0 || magic != "P6" || max != 255) return Image{};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char *>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.rgb.size())) return Image{};
  return image;
}

// Sends the message a window manager sends when the user clicks the close button, so the program
// gets to shut down by itself. The id must be decimal, since stoul reads it in base 10.
void request_close(const VirtualScreen &screen, const std::string &id) {
  ::Display *d = XOpenDisplay(screen.display().c_str());
  if (!d) throw std::runtime_error("cannot open " + screen.display());
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(id);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, the server delivers the event to the client that created the window.
  // XCloseDisplay then flushes it out before disconnecting.
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XCloseDisplay(d);
}

MapWatcher::MapWatcher(const VirtualScreen &screen) : display_(XOpenDisplay(screen.display().c_str())) {
  if (!display_) throw std::runtime_error("cannot open " + screen.display());
  auto *d = static_cast<::Display *>(display_);
  // Selecting on the root window reports the creation and mapping of its direct children, not of
  // windows nested inside them.
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);  // listening from here on
}

MapWatcher::~MapWatcher() { XCloseDisplay(static_cast<::Display *>(display_)); }

// The totals accumulate over the watcher's life and are not reset by a call. The XSync round trip
// brings in every event the server has already generated before the queue is drained.
MapWatcher::Counts MapWatcher::counts() {
  auto *d = static_cast<::Display *>(display_);
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    counts_.created += e.type == CreateNotify;
    counts_.mapped += e.type == MapNotify;
  }
  return counts_;
}

namespace {

// Sends the visible page down a pipe once `frames` frames are drawn.
class PageTaker : public graph::Hooks {
 public:
  // The keys are held by reference, so the vector must outlive the taker.
  PageTaker(int frames, const std::vector<KeyAt> &keys, int fd) : frames_(frames), keys_(keys), fd_(fd) {}
  void on_show(int page, bool flip) override {
    if (!flip) return;
    // The count is compared before it is raised: with frames 2, the first two flips pass and the
    // third sends its page. Keys are matched after the increment, so one with frame 1 is typed
    // during the first flip.
    if (shown_++ == frames_) {
      const std::uint8_t *p = host::page_pixels(page);
      std::size_t done = 0;
      // A pipe may accept only part of a page at a time, so writing continues from where it
      // stopped.
      while (done < host::kPageBytes) {
        ssize_t n = write(fd_, p + done, host::kPageBytes - done);
        if (n <= 0) _exit(2);
        done += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    for (const KeyAt &k : keys_)
      if (k.frame == shown_) host::type_key(k.word);
  }

 private:
  int frames_, shown_ = 0;
  const std::vector<KeyAt> &keys_;
  int fd_;
};

}  // namespace

// Forking keeps the program's global state, hooks and working directory out of the test process.
// The child leaves through PageTaker with status 0 once the page is sent; if the program returns
// before that, it exits with 4 and the caller gets an exception.
std::vector<std::uint8_t> expected_page(int frames, const std::vector<KeyAt> &keys) {
  int fd[2];
  if (pipe(fd) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    std::string dir = EGASCENE_DRIVER_FILE;
    dir.erase(dir.rfind('/'));
    if (chdir(dir.c_str()) != 0) _exit(3);
    PageTaker taker(frames, keys, fd[1]);
    graph::set_hooks(&taker);
    host::use_display(std::make_unique<host::HeadlessDisplay>(0));
    __real_main();
    _exit(4);
  }
  close(fd[1]);
  std::vector<std::uint8_t> page(host::kPageBytes);
  std::size_t got = 0;
  // The pipe is drained before waiting for the child. In the other order, a page larger than the
  // pipe's buffer would leave both sides blocked.
  while (got < page.size()) {
    ssize_t n = read(fd[0], page.data() + got, page.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  if (got != page.size() || status_of(ws) != 0) throw std::runtime_error("the headless run gave no page");
  return page;
}

namespace {

// Fills p and returns true only for palette images; other colour types return false without
// reading any pixels.
bool read_png_from(FILE *f, Png *p) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a damaged file ends in this branch from any of
  // the calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    png_set_packing(png);  // one byte per index
    int unit = 0;
    png_uint_32 per_x = 0, per_y = 0;
    // Without a pHYs chunk, both densities stay 0.
    png_get_pHYs(png, info, &per_x, &per_y, &unit);
    p->per_x = per_x;
    p->per_y = per_y;
    p->width = static_cast<int>(png_get_image_width(png, info));
    p->height = static_cast<int>(png_get_image_height(png, info));
    // Must come before the rows are read, so that the packing request takes effect and each row
    // fills width bytes.
    png_read_update_info(png, info);
    p->indices.resize(static_cast<std::size_t>(p->width) * p->height);
    for (int y = 0; y < p->height; y++) png_read_row(png, p->indices.data() + y * p->width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return indexed;
}

}  // namespace

// A missing, damaged or non-palette file gives a default Png; the reset drops anything filled in
// before an error.
Png read_png(const std::string &path) {
  Png p;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return p;
  if (!read_png_from(f, &p)) p = Png{};
  fclose(f);
  return p;
}

// Returns an empty string on a match, otherwise "title " and the last title seen, ready for use as
// a failure message.
std::string wait_for_title(const VirtualScreen &screen, const std::string &id, const std::string &title) {
  std::string seen;
  auto deadline = Clock::now() + std::chrono::seconds(15);
  do {
    seen = run({"xdotool", "getwindowname", id}, {screen.env()}).out;
    if (!seen.empty() && seen.back() == '\n') seen.pop_back();
    if (seen == title) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return "title " + seen;
}

// Checks only that the path exists, not that its writer has finished. The last check catches a
// file that appeared during the final sleep.
bool wait_for_file(const std::string &path, double timeout_s) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (!std::filesystem::exists(path) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(path);
}

// Packs the three bytes as 0xRRGGBB, so 170, 85, 0 becomes 0xAA5500. The index must be a valid
// palette entry.
std::uint32_t rgb_of(int index) {
  const std::uint8_t *c = ega::kPalette[index];
  return static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
}

namespace {

// For each page coordinate 0..size-1, the window pixel under its centre (the
// one before, where the centre falls on the edge between two): in the page
// pixel's own colour both when the picture is stretched evenly and by nearest
// neighbour, where a page pixel is at least one window pixel wide.
std::vector<int> centres(int n, int size) {
  std::vector<int> centre(size);
  // With n 1280 and size 640, s = 1 has its centre at 3.0, on an edge, and (3 * 1280 - 1) / 1280
  // gives pixel 2. With n 960 the centre is 2.25, and 2879 / 1280 also gives 2.
  for (int s = 0; s < size; s++) centre[s] = static_cast<int>(((2LL * s + 1) * n - 1) / (2LL * size));
  return centre;
}

}  // namespace

// Counts the page pixels whose colour differs inside the w by h picture at (x0, y0). An image too
// small to hold that rectangle returns kPageBytes and leaves first untouched.
int mismatches(const Image &image, int x0, int y0, int w, int h, const std::vector<std::uint8_t> &page,
               std::string *first) {
  if (image.width < x0 + w || image.height < y0 + h) return host::kPageBytes;
  std::vector<int> xs = centres(w, host::kWidth), ys = centres(h, host::kHeight);
  int bad = 0;
  for (int sy = 0; sy < host::kHeight; sy++) {
    for (int sx = 0; sx < host::kWidth; sx++) {
      int c = page[static_cast<std::size_t>(sy) * host::kWidth + sx];
      std::uint32_t seen = image.at(x0 + xs[sx], y0 + ys[sy]);
      if (seen == rgb_of(c)) continue;
      // Only the first difference, scanning rows from the top, is described; first may be null
      // when just the count is wanted.
      if (bad++ == 0 && first) {
        char text[120];
        std::snprintf(text, sizeof text, "page (%d, %d) colour %d shown as #%06X", sx, sy, c, seen);
        *first = text;
      }
    }
  }
  return bad;
}

}  // namespace xtest
