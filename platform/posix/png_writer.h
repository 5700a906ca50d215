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

// Saves the picture as the first of prefix-0001.png ... prefix-9999.png in
// `dir` that is free, never replacing a file, also one that appears while
// the picture is written. `path` is the name taken, or the one that could not
// be written (empty when every name is taken).
bool save_numbered_png(const std::string &dir, const std::string &prefix, const PngPicture &picture,
                       std::string *path, std::string *error);

}  // namespace posix
