#include "platform/posix/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace posix {

void set_identity(const struct stat &st, OutputPlace *place) {
  place->exists = true;
  place->dev = st.st_dev;
  place->ino = st.st_ino;
}

namespace {

// ---- The unfinished files, for the signal handler: fixed storage only. ----

constexpr int kSlots = 16;
struct Slot {
  volatile std::sig_atomic_t used;
  char path[PATH_MAX];
};
Slot slots[kSlots];
struct sigaction previous_actions[NSIG];

// Faults, raised by the kernel or sent by another process with kill(2):
// whatever handles them already (a sanitizer, the terminal's cleanup) still
// does, after our files are gone.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Signals whose default action ends the process and that a handler can
// catch.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGABRT})
    sigaddset(&set, sig);
  for (int sig : kFaultSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) sigaddset(&set, sig);
  return set;
}

bool is_fault(int sig) {
  for (int f : kFaultSignals)
    if (f == sig) return true;
  return false;
}

// Async-signal-safe: unlink(2) and sigaction(2) on fixed storage.
void remove_unfinished() {
  for (Slot &s : slots) {
    if (s.used) ::unlink(s.path);
  }
}

extern "C" void on_ending_signal(int sig) {
  const int saved_errno = errno;
  remove_unfinished();
  // Raised again under the default action, it ends the process once this
  // handler returns, as it would have without us.
  sigaction(sig, &previous_actions[sig], nullptr);
  raise(sig);
  errno = saved_errno;
}

// A fault the kernel raised repeats when the faulting instruction runs
// again, under the previous action; one sent by a process is raised again.
extern "C" void on_fault_signal(int sig, siginfo_t *info, void *) {
  const int saved_errno = errno;
  remove_unfinished();
  sigaction(sig, &previous_actions[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
  errno = saved_errno;
}

// Ending signals held off while a file is created or renamed and the list
// changed with it, so that the list always names exactly our files.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld &) = delete;
  SignalsHeld &operator=(const SignalsHeld &) = delete;

 private:
  sigset_t old_;
};

int take_slot(const std::string &path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; i++) {
    if (slots[i].used) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[i].used = 1;
    return i;
  }
  return -1;
}

void free_slot(int slot) {
  if (slot >= 0) slots[slot].used = 0;
}

// ---- Places ----

std::string reason(const std::string &shown, int code) { return shown + ": " + std::strerror(code); }

std::uint64_t random_bits() {
  std::uint64_t v = 0;
  if (getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  static std::uint64_t counter = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
         (static_cast<std::uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
}

// The descriptor a path names directly ("-", /dev/stdout, /dev/fd/N, ...);
// -1 for any other path.
int named_descriptor(const std::string &path) {
  if (path == "-" || path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 9) continue;
    int fd = 0;
    for (std::size_t i = n; i < path.size(); i++) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// The directory part and the last name of a path, as written.
void split(const std::string &path, std::string *dir, std::string *name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

bool resolve_dir(const std::string &shown, const std::string &dir, OutputPlace *place, std::string *error) {
  char real[PATH_MAX];
  struct stat st {};
  if (!::realpath(dir.c_str(), real) || ::stat(real, &st) != 0) {
    *error = reason(shown, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = reason(shown, ENOTDIR);
    return false;
  }
  place->dir_dev = st.st_dev;
  place->dir_ino = st.st_ino;
  place->file = std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + place->name;
  return true;
}

// A file made at `path`, never through a link nor over a file, listed for
// removal on a signal together with its making.
int create_listed(const std::string &path, int *slot) {
  SignalsHeld held;
  *slot = take_slot(path);
  if (*slot < 0) {
    errno = path.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  const int code = errno;
  free_slot(*slot);
  *slot = -1;
  errno = code;
  return -1;
}

// A fresh file of our own in `dir`, listed for removal on a signal.
int create_temp(const std::string &dir_and_name, std::string *temp, int *slot) {
  std::string dir, name;
  split(dir_and_name, &dir, &name);
  if (name.size() > 80) name.resize(80);
  for (int attempt = 0; attempt < 64; attempt++) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "%012llx", static_cast<unsigned long long>(random_bits() & 0xFFFFFFFFFFFFull));
    *temp = dir + (dir == "/" ? "." : "/.") + name + "." + tag + ".part";
    const int fd = create_listed(*temp, slot);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The kernel follows a link in a sticky world-writable folder (/tmp) only
// when the link belongs to the one following it or to the folder's owner:
// another user's link there could aim our write at any file we may write.
// The same rule for every link on the way to the file; false, with why,
// when one breaks it.
bool links_may_be_followed(const std::string &shown, std::string path, std::string *error) {
  for (int hops = 0; hops < 40; hops++) {
    struct stat link {}, folder {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    std::string dir, name;
    split(path, &dir, &name);
    if (::stat(dir.c_str(), &folder) != 0) return true;  // the place's own checks report it
    const bool sticky_shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (sticky_shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
      *error = shown + ": a link that another user made in a shared folder (" + path + "); it is not followed";
      return false;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return true;
    target[n] = '\0';
    path = target[0] == '/' ? std::string(target) : (dir == "/" ? "" : dir) + "/" + target;
  }
  return true;
}

}  // namespace

Located locate_output(const std::string &path, OutputPlace *place, std::string *error) {
  *place = OutputPlace{};
  place->shown = path == "-" ? "standard output" : path;
  const std::string &shown = place->shown;
  if (path.empty()) {
    *error = "an output needs a file name";
    return Located::failed;
  }
  struct stat st {};
  if (int fd = named_descriptor(path); fd >= 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &st) != 0) {
      *error = reason(shown, EBADF);
      return Located::failed;
    }
    place->kind = OutputPlace::Kind::descriptor;
    place->fd = fd;
    place->file = path;
    set_identity(st, place);
    return Located::ok;
  }

  std::string dir;
  split(path, &dir, &place->name);
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = reason(shown, errno);
      return Located::failed;
    }
    if (place->name.empty() || place->name == "." || place->name == "..") {
      *error = shown + ": a directory, where a file is wanted";
      return Located::refused;
    }
    place->kind = OutputPlace::Kind::new_file;
    return resolve_dir(shown, dir, place, error) ? Located::ok : Located::failed;
  }
  const bool link = S_ISLNK(st.st_mode);
  if (link && !links_may_be_followed(shown, path, error)) return Located::refused;
  if (::stat(path.c_str(), &st) != 0) {
    if (link && errno == ENOENT) {
      *error = shown + ": a link to a file that does not exist";
      return Located::refused;
    }
    *error = reason(shown, errno);
    return Located::failed;
  }
  set_identity(st, place);
  if (S_ISDIR(st.st_mode)) {
    place->kind = OutputPlace::Kind::directory;
    *error = shown + ": a directory, where a file is wanted";
    return Located::refused;
  }
  if (!S_ISREG(st.st_mode)) {
    place->kind = OutputPlace::Kind::special_file;
    place->file = path;
    return Located::ok;
  }
  // The file itself, wherever links lead: it is replaced, the links stay.
  place->kind = OutputPlace::Kind::regular_file;
  char real[PATH_MAX];
  if (!::realpath(path.c_str(), real)) {
    *error = reason(shown, errno);
    return Located::failed;
  }
  split(real, &dir, &place->name);
  const std::uint64_t dev = place->dev, ino = place->ino;
  if (!resolve_dir(shown, dir, place, error)) return Located::failed;
  place->dev = dev;
  place->ino = ino;
  return Located::ok;
}

bool same_file(const OutputPlace &a, const OutputPlace &b) {
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  if (a.exists || b.exists) return false;
  return a.dir_dev == b.dir_dev && a.dir_ino == b.dir_ino && a.name == b.name;
}

bool same_terminal(int a, int b) {
  struct stat sa {}, sb {};
  if (!isatty(a) || !isatty(b) || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  const dev_t own_terminal = makedev(5, 0);
  return sa.st_rdev == sb.st_rdev || sa.st_rdev == own_terminal || sb.st_rdev == own_terminal;
}

bool can_write(const OutputPlace &place, std::string *error) {
  switch (place.kind) {
    case OutputPlace::Kind::new_file:
    case OutputPlace::Kind::regular_file: {
      std::string temp;
      int slot = -1;
      const int fd = create_temp(place.file, &temp, &slot);
      if (fd < 0) {
        *error = reason(place.shown, errno);
        return false;
      }
      ::close(fd);
      SignalsHeld held;
      ::unlink(temp.c_str());
      free_slot(slot);
      return true;
    }
    case OutputPlace::Kind::special_file:
      if (::access(place.file.c_str(), W_OK) == 0) return true;
      *error = reason(place.shown, errno);
      return false;
    case OutputPlace::Kind::descriptor:
      return true;
    case OutputPlace::Kind::directory:
      break;
  }
  *error = place.shown + ": a directory, where a file is wanted";
  return false;
}

void remove_unfinished_outputs_on_signals() {
  static bool done = false;
  if (done) return;
  done = true;
  const sigset_t set = ending_signals();
  for (int sig = 1; sig < NSIG; sig++) {
    if (sigismember(&set, sig) != 1) continue;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    const bool fault = is_fault(sig);
    // Other handlers of ending signals end the program their own way; an
    // ignored signal ends nothing.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    if (!fault && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) continue;
    previous_actions[sig] = old;
    struct sigaction sa {};
    if (fault) {
      sa.sa_sigaction = on_fault_signal;
      sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    } else {
      sa.sa_handler = on_ending_signal;
    }
    sa.sa_mask = set;
    sigaction(sig, &sa, nullptr);
  }
}

namespace {

// renameat(2), or with `keep` a move that fails with EEXIST rather than
// replace a file that appeared at the place; where the file system cannot
// rename so, a hard link made and the temporary name removed does the same.
int move_into_place(int dir, const std::string &from, const std::string &to, bool keep) {
  if (!keep) return ::renameat(dir, from.c_str(), dir, to.c_str());
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return -1;
  ::unlinkat(dir, from.c_str(), 0);
  return 0;
}

// All of bytes[0..n) to `fd`; the count written when it stops short.
std::size_t write_all(int fd, const char *bytes, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  return done;
}

// The first `size` bytes of `from` copied to the start of `to`.
bool copy_start(int from, int to, std::uint64_t size) {
  char buffer[65536];
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, size - at));
    const ssize_t n = ::pread(from, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (write_all(to, buffer, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) return false;
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool make_folder(const std::string &path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

// A fresh file of our own at `path` with the time and a number after it,
// listed for removal on a signal until it is complete.
int create_kept(const std::string &path, std::string *kept, int *slot) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int attempt = 1; attempt < 100; attempt++) {
    *kept = path + "." + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "");
    const int fd = create_listed(*kept, slot);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string state_folder() {
  const char *state = std::getenv("XDG_STATE_HOME");
  const char *home = std::getenv("HOME");
  std::string base;
  if (state && state[0] == '/') {
    base = state;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.local";
    if (!make_folder(base)) return "";
    base += "/state";
  } else {
    return "";
  }
  if (!make_folder(base) || !make_folder(base + "/egascene")) return "";
  return base + "/egascene";
}

extern "C" ssize_t output_file_write(void *self, const char *bytes, std::size_t n) {
  return static_cast<OutputFile *>(self)->put(bytes, n) ? static_cast<ssize_t>(n) : -1;
}

extern "C" int output_file_seek(void *self, off64_t *offset, int whence) {
  std::int64_t at = *offset;
  if (!static_cast<OutputFile *>(self)->seek(&at, whence)) return -1;
  *offset = at;
  return 0;
}

bool OutputFile::fail(std::string *error, int code) {
  last_error_ = code;
  *error = reason(shown_, code);
  abandon();
  return false;
}

bool OutputFile::open(const std::string &path, std::string *error, Existing existing) {
  abandon();
  keep_existing_ = existing == Existing::keep;
  last_error_ = 0;
  remove_unfinished_outputs_on_signals();
  OutputPlace place;
  if (locate_output(path, &place, error) != Located::ok) return false;
  shown_ = place.shown;
  place_ = place.file;
  int fd = -1;
  switch (place.kind) {
    case OutputPlace::Kind::new_file:
    case OutputPlace::Kind::regular_file: {
      std::string dir;
      split(place.file, &dir, &place_name_);
      // The folder as found now: the file goes into it at the end, wherever
      // it is then.
      dir_fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd_ < 0) return fail(error, errno);
      fd = create_temp(place.file, &temp_, &slot_);
      // A file replaced keeps its permissions.
      if (fd >= 0 && place.kind == OutputPlace::Kind::regular_file) {
        struct stat st {};
        if (::stat(place.file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 0777);
      }
      break;
    }
    case OutputPlace::Kind::special_file:
      fd = ::open(place.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      break;
    case OutputPlace::Kind::descriptor:
      fd = ::fcntl(place.fd, F_DUPFD_CLOEXEC, 3);
      break;
    case OutputPlace::Kind::directory:
      errno = EISDIR;
      break;
  }
  if (fd < 0) return fail(error, errno);
  fd_ = fd;
  written_ = 0;
  at_ = 0;
  kept_.clear();
  if (temp_.empty()) {
    file_ = ::fdopen(fd, "wb");
  } else {
    cookie_io_functions_t io{};
    io.write = output_file_write;
    io.seek = output_file_seek;  // a video's muxer goes back to fill in its index
    file_ = ::fopencookie(this, "wb", io);
  }
  if (!file_) {
    const int code = errno;
    ::close(fd);
    fd_ = -1;
    return fail(error, code);
  }
  return true;
}

bool OutputFile::put(const char *bytes, std::size_t n) {
  const std::size_t done = write_all(fd_, bytes, n);
  at_ += done;
  written_ = std::max(written_, at_);
  if (done == n) return true;
  const int code = errno;
  if (!move_to_kept(code)) {
    errno = code;
    return false;
  }
  const std::size_t rest = write_all(fd_, bytes + done, n - done);
  at_ += rest;
  written_ = std::max(written_, at_);
  return rest == n - done;
}

bool OutputFile::seek(std::int64_t *offset, int whence) {
  const off_t at = ::lseek(fd_, static_cast<off_t>(*offset), whence);
  if (at < 0) return false;
  at_ = static_cast<std::uint64_t>(at);
  *offset = at;
  return true;
}

// The bytes written so far go on in a file of the state folder, where the
// place can take no more (full, read-only, gone); the temporary is removed.
bool OutputFile::move_to_kept(int code) {
  if (temp_.empty() || !kept_.empty() || keep_existing_) return false;
  const std::string folder = state_folder();
  if (folder.empty()) return false;
  std::string kept;
  int slot = -1;
  const int fd = create_kept(folder + "/" + place_name_, &kept, &slot);
  if (fd < 0) return false;
  if (!copy_start(fd_, fd, written_)) {
    SignalsHeld held;
    ::close(fd);
    ::unlink(kept.c_str());
    free_slot(slot);
    return false;
  }
  {
    SignalsHeld held;
    ::unlinkat(dir_fd_, temp_name().c_str(), 0);
    free_slot(slot_);
    slot_ = slot;
  }
  ::close(fd_);
  fd_ = fd;
  ::lseek(fd_, static_cast<off_t>(at_), SEEK_SET);
  kept_ = kept;
  kept_reason_ = code;
  return true;
}

std::string OutputFile::temp_name() const { return temp_.substr(temp_.rfind('/') + 1); }

bool OutputFile::flush() { return file_ && std::fflush(file_) == 0; }

bool OutputFile::truncate(std::uint64_t size, std::string *error) {
  if (!file_ || temp_.empty()) {
    *error = shown_ + ": not a file that can be cut";
    return false;
  }
  if (std::fflush(file_) != 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    *error = reason(shown_, errno);
    return false;
  }
  written_ = std::min(written_, size);
  at_ = size;
  return true;
}

bool OutputFile::commit(std::string *error) {
  if (!file_) {
    *error = shown_ + ": not open";
    return false;
  }
  int code = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) code = errno ? errno : EIO;
  if (!code && !temp_.empty() && ::fsync(fd_) != 0 && !move_to_kept(errno)) code = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (temp_.empty()) {
    fd_ = -1;  // fclose closed it
    if (!code && closed != 0) code = errno;
    if (code) return fail(error, code);
    return true;
  }
  if (code) return fail(error, code);
  if (kept_.empty()) {
    SignalsHeld held;
    if (move_into_place(dir_fd_, temp_name(), place_name_, keep_existing_) == 0) {
      free_slot(slot_);
      slot_ = -1;
      temp_.clear();
    } else {
      code = errno;
    }
  }
  if (!temp_.empty() && kept_.empty() && !(keep_existing_ && code == EEXIST)) move_to_kept(code);
  if (temp_.empty()) {
    ::close(fd_);
    fd_ = -1;
    return placed_where_asked(error);
  }
  if (kept_.empty()) return fail(error, code);
  // Kept: the file stays, listed no more for removal.
  ::fsync(fd_);
  ::close(fd_);
  fd_ = -1;
  {
    SignalsHeld held;
    free_slot(slot_);
    slot_ = -1;
  }
  temp_.clear();
  last_error_ = kept_reason_;
  *error = reason(shown_, kept_reason_) + "; kept in " + kept_;
  return false;
}

// Moved into its folder: where the place is still, or where the folder
// went meanwhile (renamed), which is then said.
bool OutputFile::placed_where_asked(std::string *error) {
  struct stat asked {}, folder {};
  const bool moved = ::fstat(dir_fd_, &folder) != 0 || ::stat(place_.substr(0, place_.rfind('/') + 1).c_str(), &asked) != 0 ||
                     asked.st_dev != folder.st_dev || asked.st_ino != folder.st_ino;
  if (!moved) return true;
  char link[64], now[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir_fd_);
  const ssize_t n = ::readlink(link, now, sizeof now - 1);
  kept_ = n > 0 ? std::string(now, static_cast<std::size_t>(n)) + "/" + place_name_ : place_name_;
  last_error_ = ENOENT;
  *error = shown_ + ": its folder moved during the run; kept in " + kept_;
  return false;
}

void OutputFile::abandon() {
  const bool own_stream = !temp_.empty();  // our stream over fd_, which it leaves open
  if (file_) std::fclose(file_);
  if (fd_ >= 0 && (own_stream || !file_)) ::close(fd_);
  file_ = nullptr;
  fd_ = -1;
  if (!temp_.empty()) {
    SignalsHeld held;
    ::unlink((kept_.empty() ? temp_ : kept_).c_str());
    free_slot(slot_);
  }
  slot_ = -1;
  temp_.clear();
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
  written_ = 0;
  at_ = 0;
}

}  // namespace posix
