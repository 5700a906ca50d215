// Test support for the replay tool: running it, and reading back what it
// wrote (indexed PNGs, animated GIFs, trace lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace replay_test {

// Runs egascene-replay with `args` in the build directory, beside the
// driver file.
harness::ProcessResult run_replay(const std::vector<std::string> &args, double timeout_seconds = 60);

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // one palette index per pixel
  std::vector<std::uint8_t> palette;  // r, g, b per entry
  std::uint32_t per_unit_x = 0, per_unit_y = 0;  // pHYs, 0 when absent
};

// Reads an indexed PNG; throws with the reason when it cannot.
IndexedImage read_png(const std::string &path);

struct GifAnimation {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // each composited onto the one before
  std::vector<int> delays;                         // 1/100 s
  int palette_size = 0;
  bool loops = false;
};

GifAnimation read_gif(const std::string &path);

std::vector<std::string> lines_of(const std::string &text);

// 64-bit FNV-1a of a picture's indices, as 16 hex digits.
std::string picture_hash(const std::vector<std::uint8_t> &pixels);

}  // namespace replay_test
