/*
 * Turns a run's pages into a video file: each page is stretched into bgr0_ and passed to the
 * encoder module, whose bytes come back through write_to and seek_in into the output file's
 * stream. open must succeed before add_frame or commit. The encoder holds that stream, so it is
 * released before the file is committed or abandoned. A failure of the encoder abandons both, so
 * the writer must then be opened again.
 */
#include "session/video_writer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/host/display.h"
#include "session/video_encoder.h"

namespace replay {

// The encoder module's functions.
struct EncoderCalls {
  VideoOpen *open = nullptr;
  VideoAdd *add = nullptr;
  VideoFinish *finish = nullptr;
  VideoFree *free = nullptr;
};

namespace {

// Ignores case in `text` alone, so `tail` must be in lower case: "CLIP.MP4" ends with ".mp4".
bool ends_with(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); i++) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

bool parse_side(std::string_view digits, int *value) {
  // Five digits hold the side to 99999, so the multiplications by 3 and 4 in parse_video_size
  // cannot overflow.
  if (digits.empty() || digits.size() > 5) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The encoder module's functions, loaded once: beside the program (the build
// folder), else where it is installed relative to the program.
const EncoderCalls *load_encoder(std::string *error) {
  static EncoderCalls encoder;
  static std::string why;
  static bool tried = false;
  // The outcome of the first call stands, failure included: a module that could not be loaded is
  // not tried again.
  if (tried) {
    *error = why;
    return encoder.open ? &encoder : nullptr;
  }
  tried = true;
  char self[4096];
  // readlink does not end the text with a zero, so the length comes from `n`. When it fails, "./x"
  // leaves "./", the current folder.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./x");
  folder.erase(folder.rfind('/') + 1);
  void *module = nullptr;
  for (const std::string &place : {folder + "egascene-video.so", folder + EGASCENE_VIDEO_FROM_PROGRAM "/egascene-video.so"}) {
    if ((module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    // The reason kept is the first place's; the second attempt's does not replace it.
    if (why.empty()) why = ::dlerror();
  }
  if (module) why.clear();
  if (!module) {
    why = "the video encoder egascene-video.so cannot be loaded: " + why;
    *error = why;
    return nullptr;
  }
  encoder.open = reinterpret_cast<VideoOpen *>(::dlsym(module, "egascene_video_open"));
  encoder.add = reinterpret_cast<VideoAdd *>(::dlsym(module, "egascene_video_add"));
  encoder.finish = reinterpret_cast<VideoFinish *>(::dlsym(module, "egascene_video_finish"));
  encoder.free = reinterpret_cast<VideoFree *>(::dlsym(module, "egascene_video_free"));
  if (!encoder.open || !encoder.add || !encoder.finish || !encoder.free) {
    // Emptied whole, because later calls tell success by encoder.open alone.
    encoder = {};
    why = "the video encoder egascene-video.so lacks its functions";
    *error = why;
    return nullptr;
  }
  return &encoder;
}

int write_to(void *target, const std::uint8_t *data, int size) {
  // fwrite may fail without setting errno; clearing it first keeps an old value from being
  // reported, and EIO then stands in.
  errno = 0;
  if (std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE *>(target)) !=
      static_cast<std::size_t>(size))
    return -(errno ? errno : EIO);
  return size;
}

std::int64_t seek_in(void *target, std::int64_t offset, int whence) {
  auto *file = static_cast<std::FILE *>(target);
  if (fseeko(file, static_cast<off_t>(offset), whence) != 0) return -errno;
  return ftello(file);
}

}  // namespace

VideoFormat video_format(std::string_view path) {
  if (ends_with(path, ".webm")) return VideoFormat::webm;
  if (ends_with(path, ".mp4")) return VideoFormat::mp4;
  return VideoFormat::none;
}

bool parse_video_size(std::string_view text, VideoSize *size, std::string *error) {
  const std::size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !parse_side(text.substr(0, x), &w) || !parse_side(text.substr(x + 1), &h)) {
    *error = "--video-size needs WIDTHxHEIGHT, for instance 1280x960, not '" + std::string(text) + "'";
    return false;
  }
  const std::string shown = std::to_string(w) + "x" + std::to_string(h);
  // 1280x960 passes, as 1280 * 3 and 960 * 4 are both 3840.
  if (w * 3 != h * 4) {
    *error = "--video-size " + shown + " is not 4:3: the pixels would not be square";
    return false;
  }
  if (w % 2 || h % 2) {
    *error = "--video-size " + shown + ": width and height must be even";
    return false;
  }
  // With 4:3 already settled, the width bounds the height too. This also refuses 0x0, which passes
  // the two checks above.
  if (w < 320 || w > 3840) {
    *error = "--video-size " + shown + " is outside 320x240 to 3840x2880";
    return false;
  }
  *size = {w, h};
  return true;
}

bool VideoWriter::fail(std::string *error, const std::string &what) {
  *error = path_ + ": " + what;
  abandon();
  return false;
}

bool VideoWriter::open(const std::string &path, const VideoSettings &settings, std::string *error) {
  abandon();
  path_ = path;
  frames_ = 0;
  const VideoFormat format = video_format(path);
  if (format == VideoFormat::none) return fail(error, "a video's name ends in .webm or .mp4");
  std::string why;
  calls_ = load_encoder(&why);
  if (!calls_) return fail(error, why);
  const int w = settings.size.width, h = settings.size.height;
  if (!scaler_.resize(w, h, window::Filter::even)) return fail(error, "out of memory");
  bgr0_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // Opened after the name, the module and the memory are settled, so those failures come before a
  // new output is begun.
  if (!file_.open(path, error)) return false;
  // A pipe cannot go back; the encoder then writes the video in order.
  const bool seekable = std::fseek(file_.stream(), 0, SEEK_CUR) == 0;
  const VideoEncoding encoding{format == VideoFormat::webm, w, h, settings.fps, settings.lossless};
  const VideoSink sink{file_.stream(), write_to, seekable ? seek_in : nullptr};
  encoder_ = calls_->open(&encoding, sink, why_, sizeof why_);
  if (!encoder_) return fail(error, why_);
  return true;
}

bool VideoWriter::add_frame(const std::uint8_t *page, std::string *error) {
  if (!encoder_) {
    *error = path_ + ": not open";
    return false;
  }
  // The stretch gives 0xFFRRGGBB words: B, G, R, 0xFF in memory.
  scaler_.convert(page, {0, host::kHeight}, bgr0_.data(), scaler_.width());
  if (!calls_->add(encoder_, bgr0_.data(), why_, sizeof why_)) return fail(error, why_);
  frames_++;
  return true;
}

bool VideoWriter::commit(std::string *error) {
  if (!encoder_) {
    *error = path_ + ": not open";
    return false;
  }
  // finish writes the last packets and the trailer through the sink, so the stream must still be
  // open here.
  if (!calls_->finish(encoder_, why_, sizeof why_)) return fail(error, why_);
  release();
  return file_.commit(error);
}

void VideoWriter::abandon() {
  release();
  file_.abandon();
}

void VideoWriter::release() {
  // Lets release run with no encoder, as it does when abandon is called by a first open or by the
  // destructor after a commit.
  if (!encoder_) return;
  calls_->free(encoder_);
  encoder_ = nullptr;
}

}  // namespace replay
