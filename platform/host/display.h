// The contract between the graphics layer and a display back-end. The layer
// keeps the two pages and the key buffer; a back-end only shows a page,
// paces, and delivers key words. One small implementation per back-end.
#pragma once

#include <cstdint>
#include <memory>

namespace host {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 350;
inline constexpr int kPageBytes = kWidth * kHeight;

class Display {
 public:
  virtual ~Display() = default;
  // Really starts the device; false when it cannot start here, and detection
  // goes on to the next back-end.
  virtual bool open() = 0;
  // `pixels` (kPageBytes palette indices, row by row) is now the visible
  // page. Called at every change of the visible page; the place to pace.
  virtual void show(const std::uint8_t *pixels) = 0;
  // Delivers the keys typed since the last call (host::type_key). Never waits.
  virtual void poll() = 0;
  // Gives the device back: text mode, the terminal as it was.
  virtual void close() = 0;
};

// Back-ends, in the order detection tries them. Each returns nullptr when it
// is not part of this build.
std::unique_ptr<Display> make_window_display();
std::unique_ptr<Display> make_terminal_display();
std::unique_ptr<Display> make_headless_display();

// The back-end named by EGASCENE_DISPLAY (auto, window, terminal, headless),
// already opened; nullptr when none can start.
std::unique_ptr<Display> detect_display();

}  // namespace host
