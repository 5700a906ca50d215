// Adapter detection: the first back-end that really starts is the adapter.
#include <cstdlib>
#include <cstring>

#include "platform/host/display.h"
#include "platform/host/headless_display.h"

namespace host {

std::unique_ptr<Display> make_headless_display() {
  return std::make_unique<HeadlessDisplay>(Pacer::fps_from_environment());
}

#ifndef EGASCENE_WITH_WINDOW
std::unique_ptr<Display> make_window_display() { return nullptr; }
#endif
#ifndef EGASCENE_WITH_TERMINAL
std::unique_ptr<Display> make_terminal_display() { return nullptr; }
#endif

namespace {

// Passes a display on only once it has started. A null one, from a back-end left out of the build,
// counts as not started, and one whose open() fails is destroyed here.
std::unique_ptr<Display> opened(std::unique_ptr<Display> d) {
  if (d && d->open()) return d;
  return nullptr;
}

}  // namespace

std::unique_ptr<Display> detect_display() {
  const char *wanted = std::getenv("EGASCENE_DISPLAY");
  // An empty variable counts as unset. The terminal is tried only when the window does not start.
  if (!wanted || !*wanted || std::strcmp(wanted, "auto") == 0) {
    if (auto d = opened(make_window_display())) return d;
    return opened(make_terminal_display());
  }
  // A back-end asked for by name has no fallback: failing to open gives nullptr, as an unknown
  // name does.
  if (std::strcmp(wanted, "window") == 0) return opened(make_window_display());
  if (std::strcmp(wanted, "terminal") == 0) return opened(make_terminal_display());
  if (std::strcmp(wanted, "headless") == 0) return opened(make_headless_display());
  return nullptr;
}

}  // namespace host
