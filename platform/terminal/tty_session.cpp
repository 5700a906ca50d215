#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"

namespace terminal {
namespace {

// Alternate screen (which also saves the cursor), cursor hidden, plain
// attributes, and the reverse. The picture is cleared away before leaving:
// a terminal without an alternate screen (the Linux console) is left blank
// rather than with the picture, and one that was resized meanwhile (tmux)
// cannot carry picture rows over into the main screen.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

// Signals that would end the program while the terminal is raw (stops are
// handled apart).
// SIGINT, SIGTERM and SIGHUP are the host's: they end the program cleanly.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS,
                                 SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};
constexpr int kSignalSlots = 65;

// Leaving, the terminal gets this long to take the bytes that give it back.
constexpr int kLeaveWaitMs = 500;
// A wait for room wakes this often to see whether a quit was asked for.
constexpr int kRoomWakeMs = 50;

// Everything the handlers touch: fixed storage, set before they are installed.
struct Session {
  int in = -1, out = -1;
  // The terminal opened anew for writing, non-blocking: a terminal whose
  // output does not drain (a frozen emulator, a reader that stopped) must
  // not hold the program in write(2), where no signal could end it. `out`
  // itself is shared with the shell and stays as it is. -1: `out` is used.
  int writer = -1;
  // `held`: the raw modes as the terminal reports them once set, to tell
  // when someone else changed them.
  termios saved{}, raw{}, held{};
  struct sigaction previous[kSignalSlots]{};
  struct sigaction previous_winch {}, previous_tstp {}, previous_cont {};
};
Session session;
volatile std::sig_atomic_t active = 0;
volatile std::sig_atomic_t redraw_requested = 0;
volatile std::sig_atomic_t continued = 0;

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Async-signal-safe. Writes while the terminal takes the bytes and waits for
// room while it does not: until a quit is asked for, or, `leaving`, for
// kLeaveWaitMs at most. False when it gave up or the terminal is gone.
bool write_all(const char *text, std::size_t length, bool leaving) {
  const int fd = session.writer >= 0 ? session.writer : session.out;
  const long long give_up = leaving ? now_ms() + kLeaveWaitMs : 0;
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n > 0) {
      text += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    if (leaving ? now_ms() >= give_up : host::quit_requested()) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kRoomWakeMs) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

// Async-signal-safe: write(2), poll(2), tcflush(3) and tcsetattr(3) only.
// The modes change at once, not once the output has drained, which a
// terminal that takes nothing would never let happen; what was written has
// already passed the raw modes.
void give_back(bool discard_keys) {
  int saved_errno = errno;
  write_all(kLeave, sizeof kLeave - 1, true);
  if (discard_keys) tcflush(session.in, TCIFLUSH);
  tcsetattr(session.in, TCSANOW, &session.saved);
  errno = saved_errno;
}

// The terminal of `out` opened anew, or -1 (then `out` itself is written).
int open_writer(int out) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", out);
  int fd = ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && !isatty(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool same_modes(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool set_raw() {
  if (tcsetattr(session.in, TCSANOW, &session.raw) != 0) return false;
  if (tcgetattr(session.in, &session.held) != 0) session.held = session.raw;
  return true;
}

extern "C" void on_fatal_signal(int sig, siginfo_t *info, void *) {
  if (active) {
    active = 0;
    give_back(false);
  }
  sigaction(sig, &session.previous[sig], nullptr);
  // A fault repeats when the faulting instruction runs again. Any other
  // signal (sent by a process, by abort, or by the kernel for a limit such
  // as SIGXCPU) is delivered again under the previous action once this
  // handler returns.
  const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!fault || info == nullptr || info->si_code <= 0) raise(sig);
}

extern "C" void on_winch(int) { redraw_requested = 1; }

// Any stop ends with SIGCONT, the uncatchable SIGSTOP too: whoever had the
// terminal meanwhile may have changed it.
extern "C" void on_cont(int) { continued = 1; }

// Ctrl-Z is off in raw mode, but a stop sent by another process must not
// leave the shell with a raw terminal: give it back, stop, and take it again
// on continuing (also when the stop is not carried out, as in a process
// group without a shell, and no SIGCONT comes).
extern "C" void on_tstp(int) {
  int saved_errno = errno;
  if (active) give_back(false);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  // Continued.
  struct sigaction again {};
  again.sa_handler = on_tstp;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  continued = 1;
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), struct sigaction *previous) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, previous);
}

termios raw_mode(const termios &saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // A break (Ctrl+Break on the Linux console) is a SIGINT, as the break keys
  // end the program in the window; read as a byte it would be a NUL, which
  // is Ctrl+2.
  raw.c_iflag |= BRKINT;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays: Ctrl-C
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // The display reads only what poll(2) and FIONREAD say is there, so these
  // are for whoever reads the terminal while the program is stopped (SIGSTOP
  // cannot be caught to give the terminal back): a shell that keeps the
  // modes it finds must wait for a key, not read an end of file and exit.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Only Ctrl-C stays a signal key: Ctrl-\ would dump core and Ctrl-Z stop
  // the program with the terminal raw; both come in as keys instead.
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  return raw;
}

}  // namespace

bool enter_session(int in, int out, const termios &saved) {
  if (active) return true;
  session.in = in;
  session.out = out;
  session.saved = saved;
  session.raw = raw_mode(saved);
  if (!set_raw()) return false;
  for (int sig : kFatalSignals) {
    sigaction(sig, nullptr, &session.previous[sig]);
    if (session.previous[sig].sa_handler == SIG_IGN) continue;  // cannot end the program
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
  }
  install(SIGWINCH, on_winch, &session.previous_winch);
  install(SIGTSTP, on_tstp, &session.previous_tstp);
  install(SIGCONT, on_cont, &session.previous_cont);
  continued = 0;
  session.writer = open_writer(out);
  active = 1;
  write_all(kEnter, sizeof kEnter - 1, false);
  redraw_requested = 0;
  return true;
}

void leave_session() {
  if (!active) return;
  active = 0;
  // Unread keys belong to the picture, not to the shell that follows.
  give_back(true);
  if (session.writer >= 0) ::close(session.writer);
  session.writer = -1;
  for (int sig : kFatalSignals) sigaction(sig, &session.previous[sig], nullptr);
  sigaction(SIGWINCH, &session.previous_winch, nullptr);
  sigaction(SIGTSTP, &session.previous_tstp, nullptr);
  sigaction(SIGCONT, &session.previous_cont, nullptr);
}

bool in_session() { return active != 0; }

void hold_session() {
  if (!active) return;
  termios now{};
  bool changed = tcgetattr(session.in, &now) == 0 && !same_modes(now, session.held);
  if (!continued && !changed) return;
  continued = 0;
  // In the background this stops the program (SIGTTOU) until it is in
  // front again, and continued once more.
  set_raw();
  write_all(kEnter, sizeof kEnter - 1, false);
  redraw_requested = 1;
}

bool send(std::string_view bytes) { return active && write_all(bytes.data(), bytes.size(), false); }

bool take_redraw_request() {
  if (!redraw_requested) return false;
  redraw_requested = 0;
  return true;
}

}  // namespace terminal
