// Indexed PNG pictures in the EGA palette, for screenshots and replays.
#pragma once

#include <cstdint>
#include <string>

namespace posix {

struct PngPicture {
  const std::uint8_t *pixels;  // width * height palette indices 0-15, row by row
  int width, height;
  // Pixel shape as PNG pHYs pixels per unit (x, y); 1, 1 for square pixels.
  int per_unit_x = 1, per_unit_y = 1;
};

// Writes through an OutputFile: whole or not at all, and in place where
// `path` is a FIFO or a device. On failure returns false and says why.
bool write_png(const std::string &path, const PngPicture &picture, std::string *error);

// The next free name prefix-0001.png, prefix-0002.png, ... in `dir`.
std::string next_numbered_name(const std::string &dir, const std::string &prefix);

}  // namespace posix
