#include "session/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/host/display.h"

namespace replay {
namespace {

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t *;
#else
using WrittenBytes = std::uint8_t *;
#endif

constexpr int kIoBufferBytes = 1 << 16;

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
  if (digits.empty() || digits.size() > 5) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

std::string library_error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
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
  if (w * 3 != h * 4) {
    *error = "--video-size " + shown + " is not 4:3: the pixels would not be square";
    return false;
  }
  if (w % 2 || h % 2) {
    *error = "--video-size " + shown + ": width and height must be even";
    return false;
  }
  if (w < 320 || w > 3840) {
    *error = "--video-size " + shown + " is outside 320x240 to 3840x2880";
    return false;
  }
  *size = {w, h};
  return true;
}

bool VideoWriter::fail(std::string *error, const std::string &what, int code) {
  *error = path_ + ": " + what + ": " + (write_errno_ ? std::strerror(write_errno_) : library_error(code));
  abandon();
  return false;
}

bool VideoWriter::open(const std::string &path, const VideoSettings &settings, std::string *error) {
  abandon();
  path_ = path;
  frames_ = 0;
  write_errno_ = 0;
  const VideoFormat format = video_format(path);
  if (format == VideoFormat::none) {
    *error = path + ": a video's name ends in .webm or .mp4";
    return false;
  }
  const int w = settings.size.width, h = settings.size.height, fps = settings.fps;
  if (!scaler_.resize(w, h, window::Filter::even)) {
    *error = path + ": out of memory";
    return false;
  }
  // The libraries' own reports would add lines beside the tool's one line.
  av_log_set_level(AV_LOG_QUIET);
  if (!file_.open(path, error)) return false;
  // A pipe cannot go back: MP4 then puts its index before each piece.
  const bool seekable = std::fseek(file_.stream(), 0, SEEK_CUR) == 0;

  int code = avformat_alloc_output_context2(&format_, nullptr, format == VideoFormat::webm ? "webm" : "mp4", nullptr);
  if (code < 0) return fail(error, "cannot start the container", code);
  const char *encoder_name = format == VideoFormat::webm ? "libvpx-vp9" : settings.lossless ? "libx264rgb" : "libx264";
  const AVCodec *encoder = avcodec_find_encoder_by_name(encoder_name);
  if (!encoder) return fail(error, std::string("the codec library has no ") + encoder_name + " encoder", AVERROR_ENCODER_NOT_FOUND);
  codec_ = avcodec_alloc_context3(encoder);
  if (!codec_) return fail(error, "cannot start the encoder", AVERROR(ENOMEM));
  codec_->width = w;
  codec_->height = h;
  codec_->time_base = {1, fps};
  codec_->framerate = {fps, 1};
  codec_->gop_size = 2 * fps;  // a key frame every 2 s, to seek to
  codec_->thread_count = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  if (settings.lossless) {
    codec_->pix_fmt = format == VideoFormat::webm ? AV_PIX_FMT_GBRP : AV_PIX_FMT_BGR0;
    codec_->colorspace = AVCOL_SPC_RGB;
  } else {
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->color_range = AVCOL_RANGE_MPEG;
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary *options = nullptr;
  if (format == VideoFormat::webm) {
    // Flat colours and still scenes: the fastest settings lose little here.
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    if (settings.lossless) {
      av_dict_set(&options, "lossless", "1", 0);
    } else {
      av_dict_set(&options, "crf", "24", 0);
      codec_->bit_rate = 0;
    }
  } else {
    av_dict_set(&options, "preset", "fast", 0);
    av_dict_set(&options, settings.lossless ? "qp" : "crf", settings.lossless ? "0" : "18", 0);
  }
  code = avcodec_open2(codec_, encoder, &options);
  av_dict_free(&options);
  if (code < 0) return fail(error, std::string("cannot start the ") + encoder_name + " encoder", code);

  AVStream *stream = avformat_new_stream(format_, nullptr);
  if (!stream) return fail(error, "cannot add the video stream", AVERROR(ENOMEM));
  stream->time_base = codec_->time_base;
  stream->avg_frame_rate = codec_->framerate;
  code = avcodec_parameters_from_context(stream->codecpar, codec_);
  if (code < 0) return fail(error, "cannot describe the video stream", code);
  stream_index_ = stream->index;

  auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
  if (!buffer) return fail(error, "cannot start the container", AVERROR(ENOMEM));
  auto write = [](void *opaque, WrittenBytes data, int size) -> int {
    auto *self = static_cast<VideoWriter *>(opaque);
    if (self->write_errno_) return AVERROR(self->write_errno_);
    errno = 0;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), self->file_.stream()) != static_cast<std::size_t>(size)) {
      self->write_errno_ = errno ? errno : EIO;
      return AVERROR(self->write_errno_);
    }
    return size;
  };
  auto seek = [](void *opaque, std::int64_t offset, int whence) -> std::int64_t {
    std::FILE *f = static_cast<VideoWriter *>(opaque)->file_.stream();
    if (whence & AVSEEK_SIZE) return -1;  // not known: the muxer does without
    if (fseeko(f, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ftello(f);
  };
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, write, seekable ? +seek : nullptr);
  if (!io_) {
    av_free(buffer);
    return fail(error, "cannot start the container", AVERROR(ENOMEM));
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary *muxing = nullptr;
  if (format == VideoFormat::mp4 && !seekable) av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  code = avformat_write_header(format_, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return fail(error, "cannot write the header", code);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return fail(error, "cannot start the encoder", AVERROR(ENOMEM));
  frame_->format = codec_->pix_fmt;
  frame_->width = w;
  frame_->height = h;
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) return fail(error, "cannot start the encoder", code);
  if (codec_->pix_fmt != AV_PIX_FMT_BGR0) {
    // The stretch gives 0xFFRRGGBB words: B, G, R, 0xFF in memory.
    argb_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    convert_ = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, codec_->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!convert_) return fail(error, "cannot convert the colours", AVERROR(ENOMEM));
    if (!settings.lossless) {
      // Full-range RGB to the video range of BT.709, which the stream says it holds.
      sws_setColorspaceDetails(convert_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                               0, 1 << 16, 1 << 16);
    }
  }
  return true;
}

bool VideoWriter::add_frame(const std::uint8_t *page, std::string *error) {
  if (!format_) {
    *error = path_ + ": not open";
    return false;
  }
  int code = av_frame_make_writable(frame_);
  if (code < 0) return fail(error, "cannot write a frame", code);
  const window::RowSpan rows{0, host::kHeight};
  if (!convert_) {
    scaler_.convert(page, rows, reinterpret_cast<std::uint32_t *>(frame_->data[0]), frame_->linesize[0] / 4);
  } else {
    scaler_.convert(page, rows, argb_.data(), codec_->width);
    const std::uint8_t *source[1] = {reinterpret_cast<const std::uint8_t *>(argb_.data())};
    const int stride[1] = {codec_->width * 4};
    sws_scale(convert_, source, stride, 0, codec_->height, frame_->data, frame_->linesize);
  }
  frame_->pts = frames_++;
  return encode(frame_, error);
}

// Sends a frame (nullptr: the end) and writes every packet the encoder has
// ready.
bool VideoWriter::encode(const AVFrame *frame, std::string *error) {
  int code = avcodec_send_frame(codec_, frame);
  if (code < 0) return fail(error, "cannot encode a frame", code);
  for (;;) {
    code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return fail(error, "cannot encode a frame", code);
    av_packet_rescale_ts(packet_, codec_->time_base, format_->streams[stream_index_]->time_base);
    packet_->stream_index = stream_index_;
    code = av_interleaved_write_frame(format_, packet_);
    if (code < 0) return fail(error, "cannot write a frame", code);
  }
}

bool VideoWriter::commit(std::string *error) {
  if (!format_) {
    *error = path_ + ": not open";
    return false;
  }
  if (!encode(nullptr, error)) return false;
  int code = av_write_trailer(format_);
  if (code < 0) return fail(error, "cannot finish the video", code);
  avio_flush(io_);
  if (io_->error < 0 || write_errno_) return fail(error, "cannot finish the video", io_->error);
  release();
  return file_.commit(error);
}

void VideoWriter::abandon() {
  release();
  file_.abandon();
}

void VideoWriter::release() {
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (format_) {
    format_->pb = nullptr;
    avformat_free_context(format_);
    format_ = nullptr;
  }
  avcodec_free_context(&codec_);
  sws_freeContext(convert_);
  convert_ = nullptr;
  av_frame_free(&frame_);
  av_packet_free(&packet_);
}

}  // namespace replay
