// The pace a recording was made at, from its first line ("# egascene 1.0.0
// recording, display window, 10 frames per second, 111 frames").
#pragma once

#include <string_view>

namespace replay {

// Frames per second, 1 to 1000; 0 when the first line is no recording's or
// the run was unpaced.
int recorded_pace(std::string_view script);

}  // namespace replay
