// The study tools' state as the page reads it, in JSON: the frame gate's mode
// and pace, and, when the overlay is shown, its content with the colours
// given as CSS colours:
//   {"mode": "running", "fps": 70, "steps": 0, "frame": 12,
//    "lines": [["#aaaaaa", "text"], ...],
//    "shapes": [["grid", "#555555", false, [x, y, x, y, ...]], ...],
//    "labels": [["#55ffff", x, y, "text"], ...]}
#pragma once

#include <cstddef>

#include "platform/host/overlay.h"

namespace web {

// Into `out` (of `size` bytes; the text is cut short, still terminated, when
// it does not fit). `content` null: no lines, shapes or labels. The text's
// length.
std::size_t study_json(const host::overlay::Status &status, const host::overlay::Content *content, char *out,
                       std::size_t size);

}  // namespace web
