/*
 * Runs the program's own main inside a test process, or a built program in a child process, and
 * hands back what it did. In-process runs start by copying a saved snapshot over the world
 * variables, then install hooks and a display. The program's loop is left by a StopRun exception
 * that a hook throws and the runner catches. Hooks are global, so each run or session here
 * detaches its own when it finishes.
 */
#include "tests/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "input/input.h"
#include "platform/graphics/services.h"
#include "platform/host/headless_display.h"
#include "platform/runtime/program_main.h"
#include "world/world.h"


namespace harness {

WorldState capture_world() {
  WorldState s{};
// Copied as bytes because a variable may be an array, which plain assignment cannot copy; sizeof
// covers all its dimensions.
#define WORLD_CAPTURE(type, name, dimensions, trace) std::memcpy(&s.name, &world::name, sizeof s.name);
  WORLD_VARIABLES(WORLD_CAPTURE)
#undef WORLD_CAPTURE
  return s;
}

void restore_world(const WorldState &s) {
#define WORLD_RESTORE(type, name, dimensions, trace) std::memcpy(&world::name, &s.name, sizeof s.name);
  WORLD_VARIABLES(WORLD_RESTORE)
#undef WORLD_RESTORE
}

// Taken during static initialisation, before any test changes the world
// (the world's own initial values are constants, set before any code runs).
static const WorldState kInitial = capture_world();

const WorldState &initial_world() { return kInitial; }
void reset_world() { restore_world(kInitial); }

namespace {

class Recorder : public graph::Hooks {
 public:
  Recorder(int frames, const std::function<void(int)> &at_start) : limit_(frames), at_start_(at_start) {
    // Entry 0 exists before any flip, so set-up fills have a place to go and log_.back() is valid
    // from the start.
    log_.resize(1);
  }
  void on_fill(const int16_t *pts, int n, int fill, int outline) override {
    Frame &f = log_.back();
    f.drawn_on = graph::active_page();
    f.fills.push_back(Fill{std::vector<int16_t>(pts, pts + 2 * n), fill, outline});
  }
  void on_show(int page, bool flip) override {
    if (!flip) return;
    // Checked before counting: with a limit of 2, the first two flips open frames 1 and 2 and the
    // third throws, leaving entries 0 to 2. A limit of 0 throws at the first flip.
    if (frame_ == limit_) throw StopRun{};
    frame_++;
    log_.push_back(Frame{});
    log_.back().visible_while_drawn = page;
    log_.back().drawn_on = graph::active_page();
    if (at_start_) at_start_(frame_);
  }
  std::vector<Frame> take() { return std::move(log_); }

 private:
  int limit_;
  int frame_ = 0;
  // Held by reference, so the callback must outlive the recorder.
  const std::function<void(int)> &at_start_;
  std::vector<Frame> log_;
};

}  // namespace

std::vector<Frame> run_frames(int frames, const std::function<void(int)> &at_frame_start) {
  reset_world();
  Recorder recorder(frames, at_frame_start);
  graph::set_hooks(&recorder);
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  try {
    __real_main();
  } catch (const StopRun &) {
  }
  graph::set_hooks(nullptr);
  return recorder.take();
}

void run_watched(graph::Hooks *hooks, std::unique_ptr<host::Display> display) {
  reset_world();
  host::key_buffer().clear();
  graph::set_hooks(hooks);
  host::use_display(std::move(display));
  try {
    __real_main();
  } catch (const StopRun &) {
  }
  host::hold_live_keys(false);
  // Done while the hooks are still attached, so that they hear the close.
  restorecrtmode();
  graph::set_hooks(nullptr);
}

GraphicsSession::GraphicsSession() {
  host::use_display(std::make_unique<host::HeadlessDisplay>(0));
  int16_t driver = 0, mode = 0;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) throw std::runtime_error("graphics did not start (is EGAVGA.BGI here?)");
  setgraphmode(1);
  // Attached last: if the constructor throws above, no hook pointer to the unfinished object is
  // left behind.
  graph::set_hooks(this);
}

GraphicsSession::~GraphicsSession() {
  graph::set_hooks(nullptr);
  restorecrtmode();
}

void GraphicsSession::on_fill(const int16_t *pts, int n, int fill, int outline) {
  fills.push_back(Fill{std::vector<int16_t>(pts, pts + 2 * n), fill, outline});
}

void press(uint16_t word) {
  host::type_key(word);
  control();
}

ProcessResult run_process(const std::vector<std::string> &argv, const std::string &cwd,
                          const std::vector<std::string> &env, double timeout_seconds) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    exec_with_env(argv, env);
  }
  // The parent must drop its copies of the write ends, or the reads below would never see end of
  // file and the loop would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  // Both pipes are drained together, since a child blocked on a full one could not go on. The loop
  // ends when both reach end of file or time runs out.
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check.
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, and the clean-up after the loop does too.
        fds[i].fd = -1;
        open_fds--;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (auto &f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed at the deadline by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "egascene-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the pattern is a writable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner rights come back first, so a directory that a test made read-only can still be emptied.
  // The error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace harness
