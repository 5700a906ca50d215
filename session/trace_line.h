// One line of the replay trace: the world state after a frame and the
// polygon fills of that frame, as a JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/raster.h"

namespace replay {

struct FillRecord {
  std::int16_t pts[2 * graph::raster::kMaxPoints];  // x0, y0, x1, y1, ...
  int points;
  int fill, outline;
};

// Numbers that read back to the very same value: 32-bit floats with 9
// significant digits, 64-bit with 17. JSON has no NaN or infinity; they are
// written as null.
void append_float(std::string &out, float value);
void append_double(std::string &out, double value);

// Appends the line (without newline) for `frame`, reading the world state.
void append_trace_line(std::string &out, long long frame, const std::vector<FillRecord> &fills,
                       bool quit);

}  // namespace replay
