// An animated GIF in the 16 EGA colours, written frame by frame as the
// frames come, through an OutputFile (whole or not at all).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pacer.h"
#include "platform/posix/output_file.h"

struct GifFileType;

namespace replay {

// The pictures keep the program's pace: picture k (from 0) starts at k/fps
// seconds, rounded to the hundredth a GIF counts in, and the last one lasts
// until the run's end. Browsers show delays below 2/100 s as 10/100 s, so a
// picture that would start less than 2/100 s after the one before takes that
// one's place (shown up to 1/100 s early): at 70 frames a second the GIF
// shows 35 pictures a second, and N frames last N/70 s to within 1/100 s.
class GifWriter {
 public:
  static constexpr int kMinDelayCentiseconds = 2;

  explicit GifWriter(int fps = host::Pacer::default_fps()) : fps_(fps) {}
  GifWriter(const GifWriter &) = delete;
  GifWriter &operator=(const GifWriter &) = delete;
  ~GifWriter() { abandon(); }

  bool open(const std::string &path, int width, int height, std::string *error);
  // `pixels`: width * height palette indices, the next frame's picture. A
  // picture is written once the next one's start is known; only the rectangle
  // that changed since the picture written before is stored.
  bool add_frame(const std::uint8_t *pixels, std::string *error);
  // The pictures added.
  int frames() const { return frames_; }
  bool commit(std::string *error);
  void abandon();

 private:
  bool fail(std::string *error, const char *what, int code);
  // The hundredth of a second at which picture `k` starts.
  long long start_of(long long k) const { return (200 * k + fps_) / (2 * fps_); }
  bool write_pending(int delay, std::string *error);

  posix::OutputFile file_;
  GifFileType *gif_ = nullptr;
  std::string path_;
  int fps_;
  int width_ = 0, height_ = 0, frames_ = 0;
  bool written_any_ = false;
  long long pending_start_ = 0;        // the picture not yet written: its start
  std::vector<std::uint8_t> pending_;  // and its pixels, the newest added
  std::vector<std::uint8_t> previous_;  // the picture written last
};

}  // namespace replay
