// The terminal back-end: the visible page in half blocks on the terminal of
// standard input and output, keys from its keyboard.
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
#include "platform/host/pacer.h"
#include "platform/terminal/cell_picture.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_encoder.h"
#include "platform/terminal/tty_session.h"

namespace terminal {
namespace {

using Clock = host::Pacer::Clock;
constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr auto kEscWait = std::chrono::milliseconds(kEscWaitMs);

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

Layout measure() {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return fit_picture(80, 24);
  return fit_picture(ws.ws_col, ws.ws_row);
}

class TerminalDisplay final : public host::Display {
 public:
  TerminalDisplay()
      : pacer_(host::Pacer::fps_from_environment()),
        picture_(host::kWidth, host::kHeight),
        encoder_(colour_mode_from(std::getenv("COLORTERM"))) {}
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
    if (opened_ && !in_session() && enter_session(kIn, kOut, saved_)) resize(measure());
    if (in_session()) {
      hold_session();
      draw(pixels);
    }
    wait_reading_keys(pacer_.next_deadline());
  }

  void poll() override {
    read_keys();
    decode_keys(Clock::now());
  }

  void close() override {
    if (!opened_) return;
    opened_ = false;
    leave_session();
    pending_ = 0;
  }

 private:
  void draw(const std::uint8_t *pixels) {
    if (take_redraw_request()) {
      Layout now = measure();
      if (now == layout_) encoder_.redraw_all();
      else resize(now);
    }
    picture_.reduce(pixels);
    std::string_view bytes = encoder_.frame(picture_.cells());
    if (!bytes.empty()) send(bytes);
  }

  void resize(const Layout &layout) {
    layout_ = layout;
    picture_.set_layout(layout);
    encoder_.set_layout(layout);
  }

  // Sleeps in poll(2) until the deadline, typing keys as they come; wakes
  // early to settle a lone Esc.
  void wait_reading_keys(Clock::time_point deadline) {
    for (;;) {
      Clock::time_point now = Clock::now();
      decode_keys(now);
      if (now >= deadline || host::quit_requested()) return;
      Clock::time_point wake = deadline;
      if (pending_ > 0) wake = std::min(wake, last_input_ + kEscWait);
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
      if (pending_ == sizeof input_) decode_keys(Clock::now() + kEscWait);  // full: settle what waits
      pollfd p{kIn, POLLIN, 0};
      int ready = ::poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      if (!(p.revents & POLLIN)) {
        input_gone_ = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        return;
      }
      // Where FIONREAD counts nothing (an end-of-file line), one byte: poll
      // said a read returns at once.
      int held = 0;
      if (ioctl(kIn, FIONREAD, &held) != 0 || held < 1) held = 1;
      std::size_t want = std::min(sizeof input_ - pending_, static_cast<std::size_t>(held));
      ssize_t n = ::read(kIn, input_ + pending_, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) input_gone_ = true;
      if (n <= 0) return;
      pending_ += static_cast<std::size_t>(n);
      last_input_ = Clock::now();
    }
  }

  void decode_keys(Clock::time_point now) {
    bool settled = now - last_input_ >= kEscWait;
    std::size_t at = 0;
    while (at < pending_) {
      DecodedKey key = decode_key(input_ + at, pending_ - at, settled);
      if (key.length == 0) break;
      if (key.word != 0) host::type_key(key.word);
      at += key.length;
    }
    std::memmove(input_, input_ + at, pending_ - at);
    pending_ -= at;
  }

  host::Pacer pacer_;
  CellPicture picture_;
  ScreenEncoder encoder_;
  Layout layout_;
  termios saved_{};
  bool opened_ = false;
  bool input_gone_ = false;
  std::uint8_t input_[kMaxStringBytes];
  std::size_t pending_ = 0;
  Clock::time_point last_input_{};
};

}  // namespace
}  // namespace terminal

namespace host {

std::unique_ptr<Display> open_terminal_display(std::string *why) {
  return opened(std::make_unique<terminal::TerminalDisplay>(), why);
}

}  // namespace host
