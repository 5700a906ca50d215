// A video of the pictures, written frame by frame as the frames come,
// through an OutputFile (whole or not at all): WebM with VP9 or MP4 with
// H.264, chosen by the file's extension, encoded by the system's codec
// libraries in the encoder module (video_encoder.h), loaded on the first
// open. Each page is stretched to the video's size with square pixels as the
// window stretches it at that size (every page row equally thick).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/output_file.h"
#include "platform/window/page_pixels.h"

struct VideoEncoder;

namespace replay {

enum class VideoFormat { none, webm, mp4 };

// By the name's extension, in any case: .webm, .mp4; none for any other.
VideoFormat video_format(std::string_view path);

struct VideoSize {
  int width = 1280, height = 960;
};

// "WxH": both even (the codecs' colour planes are half size), 4:3 (square
// pixels), from 320 x 240 to 3840 x 2880. False, with the reason, otherwise.
bool parse_video_size(std::string_view text, VideoSize *size, std::string *error);

struct VideoSettings {
  VideoSize size;
  int fps = 70;
  // Every pixel's colour kept exactly: VP9 lossless in planar RGB, or H.264
  // at quantiser 0 in RGB. Far larger files; not every player shows them.
  bool lossless = false;
};

class VideoWriter {
 public:
  VideoWriter() = default;
  VideoWriter(const VideoWriter &) = delete;
  VideoWriter &operator=(const VideoWriter &) = delete;
  ~VideoWriter() { abandon(); }

  bool open(const std::string &path, const VideoSettings &settings, std::string *error);
  // `page`: the page's 640 x 350 palette indices.
  bool add_frame(const std::uint8_t *page, std::string *error);
  std::int64_t frames() const { return frames_; }
  bool commit(std::string *error);
  void abandon();

 private:
  bool fail(std::string *error, const std::string &what);
  void release();  // the encoder, not the file

  posix::OutputFile file_;
  std::string path_;
  window::Scaler scaler_;
  std::vector<std::uint32_t> bgr0_;  // the stretched page, 0xFFRRGGBB
  const struct EncoderCalls *calls_ = nullptr;  // the module's functions
  VideoEncoder *encoder_ = nullptr;
  char why_[256] = {};
  std::int64_t frames_ = 0;
};

}  // namespace replay
