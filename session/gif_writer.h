// An animated GIF in the 16 EGA colours, written frame by frame as the
// frames come, through an OutputFile (whole or not at all).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/output_file.h"

struct GifFileType;

namespace replay {

class GifWriter {
 public:
  // Browsers show delays below 2/100 s as 10/100 s, so a frame lasts 2/100 s:
  // 50 frames a second, the nearest to the program's 70 that plays everywhere.
  static constexpr int kDelayCentiseconds = 2;

  GifWriter() = default;
  GifWriter(const GifWriter &) = delete;
  GifWriter &operator=(const GifWriter &) = delete;
  ~GifWriter() { abandon(); }

  bool open(const std::string &path, int width, int height, std::string *error);
  // `pixels`: width * height palette indices. Only the rectangle that changed
  // since the previous frame is stored.
  bool add_frame(const std::uint8_t *pixels, std::string *error);
  int frames() const { return frames_; }
  bool commit(std::string *error);
  void abandon();

 private:
  bool fail(std::string *error, const char *what, int code);

  posix::OutputFile file_;
  GifFileType *gif_ = nullptr;
  std::string path_;
  int width_ = 0, height_ = 0, frames_ = 0;
  std::vector<std::uint8_t> previous_;
};

}  // namespace replay
