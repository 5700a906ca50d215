// The terminal back-end: the visible page in half blocks on the terminal of
// standard input and output, keys from its keyboard, and the study tools
// (platform/terminal/terminal_study.h).
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"
#include "platform/terminal/cell_picture.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/terminal_study.h"
#include "platform/terminal/tty_session.h"

namespace terminal {
namespace {

using Clock = TerminalStudy::Clock;
constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr auto kEscWait = std::chrono::milliseconds(kEscWaitMs);
// Held, the wait wakes now and then all the same.
constexpr auto kHeldWake = std::chrono::milliseconds(500);

// Null when both sides are an interactive terminal that can show the
// picture, else what is missing.
const char *not_interactive() {
  const char *term = std::getenv("TERM");
  if (!isatty(kIn)) return "standard input is not a terminal";
  if (!isatty(kOut)) return "standard output is not a terminal";
  if (!term || !*term) return "TERM is not set";
  if (std::strcmp(term, "dumb") == 0) return "TERM=dumb cannot show the picture";
  return nullptr;
}

struct Size {
  int cols, rows;
};

Size measure() {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {80, 24};
  return {ws.ws_col, ws.ws_row};
}

class TerminalDisplay final : public host::Display {
 public:
  TerminalDisplay()
      : picture_(host::kWidth, host::kHeight),
        encoder_(colour_mode_from(std::getenv("COLORTERM"))),
        study_(colour_mode_from(std::getenv("COLORTERM"))) {}
  ~TerminalDisplay() override { close(); }

  // Only looks: nothing is written and no mode changes until the first page
  // is shown, so a start-up error still meets the terminal as it was.
  bool open(std::string *why) override {
    if (const char *missing = not_interactive()) {
      *why = missing;
      return false;
    }
    if (tcgetattr(kIn, &saved_) != 0) {
      *why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    opened_ = true;
    return true;
  }

  void show(const std::uint8_t *pixels) override {
    if (opened_ && !in_session() && enter_session(kIn, kOut, saved_)) arrange();
    if (in_session()) {
      hold_session();
      draw(pixels, true);
    }
    study_.page_shown();
    wait_for_next_frame(pixels);
    study_.study().frame_begins();
  }

  void poll() override {
    read_keys();
    decode_keys(Clock::now());
  }

  int picture_descriptor() const override { return kOut; }

  void close() override {
    if (!opened_) return;
    opened_ = false;
    leave_session();
    input_.clear();
  }

 private:
  // The page when it changed, and everything after the terminal changed size
  // or was taken back or the overlay was shown or hidden; the overlay when
  // it is due.
  void draw(const std::uint8_t *pixels, bool page_changed) {
    if (take_redraw_request() || relayout_) {
      relayout_ = false;
      arrange();
      page_changed = true;
    }
    if (page_changed) {
      picture_.reduce(pixels);
      if (study_.panel_shown()) encoder_.forget_cursor();  // the panel wrote since
      send(encoder_.frame(picture_.cells()));
    }
    if (study_.panel_due() <= Clock::now()) study_.draw_panel();
  }

  void arrange() {
    const Size size = measure();
    const Layout &layout = study_.arrange(size.cols, size.rows).picture;
    if (layout == layout_) {
      encoder_.redraw_all();
      return;
    }
    layout_ = layout;
    picture_.set_layout(layout);
    encoder_.set_layout(layout);
  }

  // Sleeps in poll(2) until the study tools let the next frame begin (its
  // pacing deadline, or for as long as they hold it), typing keys as they
  // come; wakes early to settle a lone Esc, and to draw the overlay.
  void wait_for_next_frame(const std::uint8_t *pixels) {
    for (;;) {
      Clock::time_point now = Clock::now();
      decode_keys(now);
      if (in_session()) draw(pixels, false);
      const Clock::time_point release = study_.study().release_time();
      if (now >= release || host::quit_requested()) return;
      Clock::time_point wake = std::min({release, now + kHeldWake, study_.panel_due()});
      if (input_.pending() > 0) wake = std::min(wake, last_input_ + kEscWait);
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(wake - now, Clock::duration::zero()));
      timespec timeout{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
      pollfd p{reading() ? kIn : -1, POLLIN, 0};
      int ready = ::ppoll(&p, 1, &timeout, nullptr);
      // A signal: after a stop, the terminal is taken back at once.
      if (ready < 0 && errno == EINTR) hold_session();
      if (ready > 0) read_keys();
    }
  }

  // Keys are read only from the terminal in raw mode, and while it is there.
  bool reading() const { return in_session() && !input_gone_; }

  // Reads only what the terminal holds, so that no read waits, whatever mode
  // another program left the terminal in and without making the descriptor
  // (shared with the shell) non-blocking: poll(2) says whether there is
  // input, FIONREAD how much (in canonical mode, whole lines only; what is
  // typed there waits until the terminal is raw again).
  void read_keys() {
    while (reading()) {
      if (input_.room() == 0) decode_keys(Clock::now());  // full: what is decoded makes room
      pollfd p{kIn, POLLIN, 0};
      int ready = ::poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      if (!(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) input_ended();
        return;
      }
      // Where FIONREAD counts nothing (an end-of-file line), one byte: poll
      // said a read returns at once.
      int held = 0;
      if (ioctl(kIn, FIONREAD, &held) != 0 || held < 1) held = 1;
      std::size_t want = std::min(input_.room(), static_cast<std::size_t>(held));
      ssize_t n = ::read(kIn, input_.free_space(), want);
      if (n < 0 && errno == EINTR) continue;
      if ((n < 0 && errno != EAGAIN) || (n == 0 && !end_of_file_line())) input_ended();
      if (n <= 0) return;
      input_.added(static_cast<std::size_t>(n));
      last_input_ = Clock::now();
    }
  }

  // The terminal is gone (a hang-up without SIGHUP, as for a program with no
  // controlling terminal: reads end or fail): the run ends as on SIGHUP.
  void input_ended() {
    input_gone_ = true;
    host::request_quit();
  }

  // A read of 0 bytes is the end of a line typed with Ctrl-D only where
  // another program set the terminal canonical; in raw mode, the end.
  static bool end_of_file_line() {
    termios now{};
    return tcgetattr(kIn, &now) == 0 && (now.c_lflag & ICANON) != 0;
  }

  // The input has settled when nothing came for the Esc wait and the
  // terminal holds nothing unread (bytes that arrived while the program was
  // stopped or busy complete what waits).
  bool input_settled(Clock::time_point now) {
    if (now - last_input_ < kEscWait) return false;
    if (!reading()) return true;
    pollfd p{kIn, POLLIN, 0};
    return ::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN);
  }

  void decode_keys(Clock::time_point now) {
    if (input_.pending() == 0) return;
    // Keys after a move wait for the page it leads to.
    input_.decode(
        input_settled(now),
        [this](const DecodedKey &key) {
          if (study_.key(key)) relayout_ = true;
        },
        host::move_asked);
  }

  CellPicture picture_;
  ScreenEncoder encoder_;
  TerminalStudy study_;
  Layout layout_;
  bool relayout_ = false;
  termios saved_{};
  bool opened_ = false;
  bool input_gone_ = false;
  KeyInput input_;
  Clock::time_point last_input_{};
};

}  // namespace
}  // namespace terminal

namespace host {

std::unique_ptr<Display> open_terminal_display(std::string *why) {
  return opened(std::make_unique<terminal::TerminalDisplay>(), why);
}

}  // namespace host
