// The study overlay: a panel that a display shows beside the page, never on
// it. The platform knows the frames, the pace and the key buffer; what the
// world's values mean (their units, the map's geometry) is known above it,
// where a builder turns them into neutral data: lines of text, and shapes and
// labels on a square map. Displays draw that data and nothing else.
#pragma once

#include <cstdint>

#include "platform/host/frame_gate.h"
#include "platform/host/travel.h"
#include "platform/keyboard/buffer.h"

namespace host::overlay {

// What the platform knows at a shown page.
struct Status {
  static constexpr int kMaxWaiting = keys::KeyBuffer::kSlots - 1;
  std::int64_t frame = -1;  // the frame shown (at the end, the quit's); -1 before the first
  int target_fps = 0;       // 0: unpaced
  double measured_fps = 0;  // 0: not measured (held, or too few frames yet)
  FrameGate::Mode mode = FrameGate::Mode::running;
  int steps_due = 0;
  int waiting_count = 0;
  std::uint16_t waiting[kMaxWaiting] = {};  // the buffer's words, oldest first, as stored
  bool taken_any = false;
  std::uint16_t last_taken = 0;  // the last word the program read, as it read it
  std::int64_t lost_keys = 0;    // keys lost to a full buffer
  Extent history;                // the frames a move can reach
  static constexpr int kFrameDigits = 10;
  bool typing_frame = false;     // a frame number to go to is being typed
  char typed_frame[kFrameDigits + 1] = {};  // its digits so far
};

inline constexpr int kLineChars = 44;  // characters, not bytes
inline constexpr int kMaxLines = 24;
inline constexpr int kMaxShapes = 32;
inline constexpr int kMaxShapePoints = 8;
inline constexpr int kMaxLabels = 8;
inline constexpr int kLabelChars = 12;

// Text is UTF-8; colours are EGA palette indices.
struct TextLine {
  std::uint8_t colour = 7;
  char text[4 * kLineChars + 1] = {};
};

// A place on the map: x from 0 (left edge) to 1 (right edge), y from 0 (top)
// to 1 (bottom). Shapes reach beyond the square and are clipped to it.
struct MapPoint {
  float x, y;
};

struct Shape {
  const char *part = "";  // what it shows ("panel", "grid"), for legends and tests
  std::uint8_t colour = 7;
  bool closed = false;  // the last point joined to the first
  int count = 0;
  MapPoint points[kMaxShapePoints];
};

// Text whose left end sits at `at`; drawn only when `at` is on the map.
struct Label {
  std::uint8_t colour = 7;
  MapPoint at;
  char text[4 * kLabelChars + 1] = {};
};

struct Content {
  int line_count = 0;
  TextLine lines[kMaxLines];
  int shape_count = 0;
  Shape shapes[kMaxShapes];
  int label_count = 0;
  Label labels[kMaxLabels];
};

using Builder = void (*)(const Status &status, Content *content);

// Set by the program's start-up; without one, displays show no overlay.
void set_builder(Builder builder);
bool has_builder();
// `content` rebuilt for `status`, between two frames (the world is still);
// false when no builder is set.
bool build(const Status &status, Content *content);

}  // namespace host::overlay
