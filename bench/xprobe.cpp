// Process-level figures of the windowed program on an X server: it starts the
// program, watches its window's contents change through the DAMAGE extension
// (a change is a picture shown) and types keys through XTEST, the way a
// keyboard would.
//
//   egascene_xprobe PROGRAM MODE SECONDS [PRESSES]
//
// MODE idle: the picture left still; drive: full speed with the camera
// orbiting; latency: PRESSES Left-arrow presses at moments spread evenly over
// the frame period, each timed to the first picture that shows it (a change
// the X server reports); latency-poll: the same, each timed by reading the
// screen until it shows the press. A MODE ending in "+overlay" shows the state overlay (Shift+F11)
// first. Prints one "name value" line a figure.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sleeps until `t` (ms on now_ms's clock), to the microsecond.
void sleep_until_ms(double t) {
  const double ns = t * 1e6;
  timespec until{static_cast<time_t>(ns / 1e9), static_cast<long>(ns - static_cast<double>(static_cast<time_t>(ns / 1e9)) * 1e9)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// The program's frame rate: EGASCENE_FPS, passed on to it, else 70.
int frames_per_second() {
  const char *text = std::getenv("EGASCENE_FPS");
  const int fps = text ? std::atoi(text) : 0;
  return fps > 0 ? fps : 70;
}

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "egascene_xprobe: %s\n", why.c_str());
  std::exit(2);
}

// The process's time on a CPU in milliseconds, all its threads counted
// (SDL's audio threads too, and those that have ended): its CPU clock, to the
// nanosecond; else the ticks of its stat, which also count every thread.
double cpu_ms(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &t) == 0) return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return 0;  // utime and stime are fields 14, 15
  return (std::stod(fields[11]) + std::stod(fields[12])) * 1e3 / sysconf(_SC_CLK_TCK);
}

long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int ignore_errors(Display *, XErrorEvent *) { return 0; }  // InputOnly windows refuse damage

class Probe {
 public:
  explicit Probe(Display *dpy) : dpy_(dpy) {
    int error_base = 0, major = 0, minor = 0, event_base = 0;
    if (!XDamageQueryExtension(dpy_, &damage_event_, &error_base)) fail("no DAMAGE extension");
    if (!XTestQueryExtension(dpy_, &event_base, &error_base, &major, &minor)) fail("no XTEST extension");
    XSetErrorHandler(ignore_errors);
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
  }

  // Handles the events that arrive until `deadline` (ms), or until the
  // first picture when `until_picture`; the time of the last picture seen.
  double pump(double deadline, bool until_picture = false) {
    double picture = -1;
    for (;;) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        double t = now_ms();
        if (e.type == CreateNotify) {
          // Watched from its creation, so that no drawing is missed.
          XDamageCreate(dpy_, e.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (e.type == MapNotify) {
          mapped_.insert(e.xmap.window);
        } else if (e.type == damage_event_ + XDamageNotify) {
          auto *d = reinterpret_cast<XDamageNotifyEvent *>(&e);
          XDamageSubtract(dpy_, d->damage, None, None);
          if (!mapped_.count(d->drawable)) continue;
          shown_ = d->drawable;
          // The rows of one picture may arrive as several changes.
          if (t - last_change_ > 3) pictures_.push_back(t);
          last_change_ = t;
          picture = t;
          if (until_picture) return picture;
        }
      }
      double left = deadline - now_ms();
      if (left <= 0) return picture;
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left) + 1);
    }
  }

  void key(KeySym sym, KeySym held = NoSymbol) {
    KeyCode code = code_of(sym), modifier = held == NoSymbol ? 0 : code_of(held);
    if (modifier) XTestFakeKeyEvent(dpy_, modifier, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (modifier) XTestFakeKeyEvent(dpy_, modifier, False, CurrentTime);
    XFlush(dpy_);
  }

  // When the last picture was seen; -1 before the first.
  double last_picture() const { return pictures_.empty() ? -1 : pictures_.back(); }

  // The window the pictures are shown in: the last one drawn in.
  Window shown() const { return shown_; }

  int pictures_since(double t) const {
    return static_cast<int>(std::count_if(pictures_.begin(), pictures_.end(), [t](double p) { return p >= t; }));
  }

 private:
  KeyCode code_of(KeySym sym) {
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (!code) fail("no key code for a key");
    return code;
  }

  Display *dpy_;
  int damage_event_ = 0;
  std::set<Window> mapped_;
  Window shown_ = None;
  std::vector<double> pictures_;
  double last_change_ = -1e9;
};

pid_t start_program(const std::string &program) {
  pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    std::string dir = program.substr(0, program.rfind('/') + 1);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);  // the driver file lies there
    setenv("EGASCENE_DISPLAY", "window", 1);
    execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

// The pixels of `area` of `w` as the screen shows them.
struct Area {
  int x, y, w, h;
};
std::vector<char> read_screen(Display *dpy, Window w, const Area &a) {
  XImage *image = XGetImage(dpy, w, a.x, a.y, static_cast<unsigned>(a.w), static_cast<unsigned>(a.h), AllPlanes, ZPixmap);
  if (!image) fail("cannot read the window's pixels");
  std::vector<char> pixels(image->data, image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) * a.h);
  XDestroyImage(image);
  return pixels;
}

// Reads one area of a window again and again: through shared memory where
// the server offers it, so that a read moves no pixels through the socket
// and takes less time (the method's resolution); else as read_screen does.
class AreaReader {
 public:
  AreaReader(Display *dpy, Window w, const Area &a) : dpy_(dpy), window_(w), area_(a) {
    XWindowAttributes attributes{};
    if (!XShmQueryExtension(dpy_) || !XGetWindowAttributes(dpy_, w, &attributes)) return;
    image_ = XShmCreateImage(dpy_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &shm_,
                             static_cast<unsigned>(a.w), static_cast<unsigned>(a.h));
    if (!image_) return;
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * a.h, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      drop();
      return;
    }
    shm_.shmaddr = image_->data = static_cast<char *>(shmat(shm_.shmid, nullptr, 0));
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    if (shm_.shmaddr == reinterpret_cast<char *>(-1)) {
      drop();
      return;
    }
    shm_.readOnly = False;
    attached_ = XShmAttach(dpy_, &shm_);
    XSync(dpy_, False);
    if (!attached_) drop();
  }
  ~AreaReader() { drop(); }
  AreaReader(const AreaReader &) = delete;
  AreaReader &operator=(const AreaReader &) = delete;

  bool shared() const { return image_ != nullptr; }
  // The area as the screen shows it now.
  std::vector<char> read() {
    if (!shared()) return read_screen(dpy_, window_, area_);
    fetch();
    return std::vector<char>(image_->data, image_->data + bytes());
  }
  // Whether the area shows something other than `pixels` now.
  bool differs(const std::vector<char> &pixels) {
    if (!shared()) return read_screen(dpy_, window_, area_) != pixels;
    fetch();
    return pixels.size() != bytes() || std::memcmp(pixels.data(), image_->data, bytes()) != 0;
  }

 private:
  std::size_t bytes() const { return static_cast<std::size_t>(image_->bytes_per_line) * area_.h; }
  void fetch() {
    if (!XShmGetImage(dpy_, window_, image_, area_.x, area_.y, AllPlanes)) fail("cannot read the window's pixels");
  }
  void drop() {
    if (!image_) return;
    if (attached_) XShmDetach(dpy_, &shm_);
    if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char *>(-1)) shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    attached_ = false;
  }

  Display *dpy_;
  Window window_;
  Area area_;
  XShmSegmentInfo shm_{};
  XImage *image_ = nullptr;
  bool attached_ = false;
};

// Where a Left press changes the picture: the box round the pixels one
// press changed, at most 256 x 192 about its middle (what one read of the
// screen costs sets the method's resolution).
Area changed_area(Display *dpy, Probe &probe) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, probe.shown(), &attributes)) fail("the window is gone");
  const Area all{0, 0, attributes.width, attributes.height};
  const std::vector<char> before = read_screen(dpy, probe.shown(), all);
  probe.key(XK_Left);
  if (probe.pump(now_ms() + 1000, true) < 0) fail("Left showed nothing");
  probe.pump(now_ms() + 200);
  const std::vector<char> after = read_screen(dpy, probe.shown(), all);
  const int pitch = static_cast<int>(before.size()) / all.h;
  int x0 = all.w, y0 = all.h, x1 = -1, y1 = -1;
  for (int y = 0; y < all.h; y++)
    for (int x = 0; x < all.w; x++)
      if (std::memcmp(&before[y * pitch + 4 * x], &after[y * pitch + 4 * x], 4) != 0) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) fail("Left changed no pixel");
  const int w = std::min(x1 - x0 + 1, 256), h = std::min(y1 - y0 + 1, 192);
  return {(x0 + x1 + 1 - w) / 2, (y0 + y1 + 1 - h) / 2, w, h};
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) fail("usage: egascene_xprobe PROGRAM idle|drive|latency|latency-poll[+overlay] SECONDS [PRESSES]");
  std::string program = argv[1], mode = argv[2];
  const std::string suffix = "+overlay";
  const bool overlay = mode.size() > suffix.size() && mode.compare(mode.size() - suffix.size(), suffix.size(), suffix) == 0;
  if (overlay) mode.resize(mode.size() - suffix.size());
  double seconds = std::atof(argv[3]);
  int presses = argc > 4 ? std::atoi(argv[4]) : 200;
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("cannot open the X display");
  Probe probe(dpy);

  double started = now_ms();
  pid_t pid = start_program(program);
  std::fprintf(stderr, "egascene_xprobe: program pid %d\n", static_cast<int>(pid));
  double first = probe.pump(started + 10000, true);
  if (first < 0) fail("no picture within 10 s");
  std::printf("start_to_picture_ms %.1f\n", first - started);
  if (overlay) probe.key(XK_F11, XK_Shift_L);
  probe.pump(now_ms() + 1000);  // settled

  if (mode == "drive") {
    for (int i = 0; i < 20; i++) {  // speed 0 to 2.0, one key a frame at most
      probe.key(XK_Up);
      probe.pump(now_ms() + 30);
    }
    probe.pump(now_ms() + 300);
  }

  if (mode == "idle" || mode == "drive") {
    double from = now_ms(), cpu_from = cpu_ms(pid);
    double until = from + seconds * 1000;
    // Orbiting: F1 (0.2 rad around the cursor) typed faster than the frames
    // take keys, so that every frame turns the camera and shows a new picture;
    // the key buffer holds the rest, as a PC's does.
    const double gap = 1000.0 / 80;
    for (double next = from; now_ms() < until; next += gap) {
      if (mode == "drive") probe.key(XK_F1);
      probe.pump(std::min(next + gap, until));
    }
    double elapsed = now_ms() - from;
    std::printf("cpu_percent %.2f\n", 100 * (cpu_ms(pid) - cpu_from) / elapsed);
    std::printf("pictures_per_second %.1f\n", probe.pictures_since(from) * 1000 / elapsed);
  } else if (mode == "latency" || mode == "latency-poll") {
    const bool poll = mode == "latency-poll";
    const Area area = poll ? changed_area(dpy, probe) : Area{};
    // The presses cover the frame period evenly: press i falls at phase
    // phases[i] of a period, a random 3 to 9 whole periods after the
    // picture that showed the press before it. The program's frames keep a
    // fixed schedule, so the key's wait for the next frame is spread evenly
    // from 0 to a period, and the median stands for every moment of it
    // rather than for where 200 random moments happened to fall.
    const double period = 1000.0 / frames_per_second();
    std::mt19937 rng(20261222);
    std::vector<double> phases(static_cast<std::size_t>(presses));
    for (int i = 0; i < presses; i++) phases[static_cast<std::size_t>(i)] = (i + 0.5) / presses;
    std::shuffle(phases.begin(), phases.end(), rng);
    std::uniform_int_distribution<int> periods(3, 9);
    std::vector<double> latencies, reads;
    int missed = 0;
    double anchor = probe.last_picture();
    std::unique_ptr<AreaReader> reader = poll ? std::make_unique<AreaReader>(dpy, probe.shown(), area) : nullptr;
    for (int i = 0; i < presses; i++) {
      const double at = anchor + (periods(rng) + phases[static_cast<std::size_t>(i)]) * period;
      probe.pump(at - 1);
      const std::vector<char> still = poll ? reader->read() : std::vector<char>{};
      sleep_until_ms(at);
      double sent = now_ms();
      probe.key(XK_Left);
      double shown = -1;
      if (!poll) {
        shown = probe.pump(sent + 1000, true);
      } else {
        // Read the screen until it shows the press; each read's time is
        // the resolution.
        for (double read = sent; read - sent < 1000;) {
          const bool changed = reader->differs(still);
          const double done = now_ms();
          reads.push_back(done - read);
          read = done;
          if (changed) {
            shown = done;
            break;
          }
        }
      }
      if (shown < 0) {
        missed++;
        anchor = now_ms();
      } else {
        anchor = shown;
        latencies.push_back(shown - sent);
      }
    }
    if (poll) {
      std::printf("area %dx%d+%d+%d\nread_through %s\n", area.w, area.h, area.x, area.y,
                  reader->shared() ? "shared-memory" : "socket");
      std::printf("read_median_ms %.3f\nread_worst_ms %.3f\n", percentile(reads, 0.5),
                  *std::max_element(reads.begin(), reads.end()));
    }
    if (latencies.empty()) fail("no press was shown");
    std::printf("presses %d\nmissed %d\nlatencies_ms", presses, missed);
    for (double l : latencies) std::printf(" %.2f", l);
    std::printf("\n");
    std::printf("latency_median_ms %.2f\nlatency_p95_ms %.2f\nlatency_worst_ms %.2f\n", percentile(latencies, 0.5),
                percentile(latencies, 0.95), *std::max_element(latencies.begin(), latencies.end()));
  } else {
    fail("unknown mode " + mode);
  }
  std::printf("peak_memory_kib %ld\n", peak_kib(pid));

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the program did not end cleanly on SIGTERM");
  XCloseDisplay(dpy);
  return 0;
}
