// The contract between the graphics layer and a display back-end. The layer
// keeps the two pages and the key buffer; a back-end only shows a page,
// paces, and delivers key words. One small implementation per back-end.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/graphics/page_size.h"

namespace host {

using graph::kHeight;
using graph::kWidth;
inline constexpr int kPageBytes = kWidth * kHeight;

class Display {
 public:
  virtual ~Display() = default;
  // Really starts the device; false, with the reason in *why (a short phrase
  // such as "standard input is not a terminal"), when it cannot start here.
  virtual bool open(std::string *why) = 0;
  // `pixels` (kPageBytes palette indices, row by row) is now the visible
  // page. Called at every change of the visible page; the place to pace.
  virtual void show(const std::uint8_t *pixels) = 0;
  // Delivers the keys typed since the last call (host::type_key). Never waits.
  virtual void poll() = 0;
  // Gives the device back: text mode, the terminal as it was.
  virtual void close() = 0;
  // The descriptor the picture is written to, where it is one (a terminal's
  // standard output); -1 for a window or a canvas. Known before open().
  virtual int picture_descriptor() const { return -1; }
};

// `display` opened; nullptr, with the reason in *why, when it cannot start.
// The open check, if set, is asked first.
std::unique_ptr<Display> opened(std::unique_ptr<Display> display, std::string *why);

// Asked before a display is opened, with the descriptor it would draw on:
// false refuses the display for good. The program then ends with status 1
// and `refusal` on standard error, before the device is taken. Null: none.
using OpenCheck = bool (*)(int picture_descriptor, std::string *refusal);
void set_open_check(OpenCheck check);

// One back-end of this build. Each back-end's build adds its entry
// (egascene_add_display in platform/host/displays.cmake), and the build
// generates the table from them, in the order they were added.
struct Backend {
  const char *name;   // the EGASCENE_DISPLAY value that picks it
  bool detected;      // tried, in table order, when none is named
  const char *about;  // what it shows the picture on, for the help
  std::unique_ptr<Display> (*open)(std::string *why);
};

std::span<const Backend> backends();

struct Detection {
  std::unique_ptr<Display> display;  // opened; nullptr when none could start
  std::string why;                   // when none: why each one tried was not used
};

// The back-end named by `wanted` (a back-end's name, or "auto", empty or null
// for the first detected one that starts).
Detection detect(const char *wanted);

// The name of the back-end detect() last started; "" before.
const char *detected_name();

// detect() for EGASCENE_DISPLAY. On standard error, one line each: an
// invalid EGASCENE_FPS with the rate used instead, and, when no display
// starts, why. The program's own start-up error line stays alone on
// standard output.
std::unique_ptr<Display> detect_display();

}  // namespace host
