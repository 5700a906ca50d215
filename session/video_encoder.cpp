// The video encoder module (see video_encoder.h): the codec libraries'
// encoders and muxers, writing through the tool's sink.
#include "session/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <new>
#include <cstdio>
#include <string>
#include <thread>

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t *;
#else
using WrittenBytes = std::uint8_t *;
#endif

// What one video keeps between calls. The pointers start null so that egascene_video_free can take
// down an encoder that was set up only in part. The struct is also the opaque pointer of the I/O
// callbacks, so it must stay at its address while `io` exists.
struct VideoEncoder {
  VideoSink sink{};
  AVFormatContext *format = nullptr;
  AVIOContext *io = nullptr;
  AVCodecContext *codec = nullptr;
  SwsContext *convert = nullptr;  // from BGR0 to the encoder's pixels, when they differ
  AVFrame *frame = nullptr;
  AVPacket *packet = nullptr;
  int stream_index = 0;
  std::int64_t frames = 0;
  int write_error = 0;  // the sink's first negative errno
};

namespace {

constexpr int kIoBufferBytes = 1 << 16;

int say(char *why, int room, const std::string &what, int code) {
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, reason, sizeof reason);
  std::snprintf(why, static_cast<std::size_t>(room), "%s: %s", what.c_str(), reason);
  return 0;
}

// Ends a failed open. An error from the sink goes before the library's code, since it tells the
// underlying cause. The message is made first because write_error lives in the encoder being
// freed.
VideoEncoder *failed(VideoEncoder *encoder, char *why, int room, const std::string &what, int code) {
  say(why, room, what, encoder->write_error ? encoder->write_error : code);
  egascene_video_free(encoder);
  return nullptr;
}

int write_packet(void *opaque, WrittenBytes data, int size) {
  auto *e = static_cast<VideoEncoder *>(opaque);
  // After the first failure nothing more reaches the sink, so no later bytes can land behind a
  // gap.
  if (e->write_error) return e->write_error;
  const int written = e->sink.write(e->sink.target, data, size);
  if (written < 0) e->write_error = AVERROR(-written);
  return written < 0 ? e->write_error : written;
}

std::int64_t seek(void *opaque, std::int64_t offset, int whence) {
  auto *e = static_cast<VideoEncoder *>(opaque);
  if (whence & AVSEEK_SIZE) return -1;  // not known: the muxer does without
  // AVSEEK_FORCE is a flag of the library mixed into `whence`; the sink understands fseek's values
  // alone.
  const std::int64_t at = e->sink.seek(e->sink.target, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(-at) : at;
}

// Sends a frame (nullptr: the end) and writes every packet the encoder has
// ready.
int encode(VideoEncoder *e, const AVFrame *frame, char *why, int room) {
  int code = avcodec_send_frame(e->codec, frame);
  if (code < 0) return say(why, room, "cannot encode a frame", code);
  for (;;) {
    code = avcodec_receive_packet(e->codec, e->packet);
    // EAGAIN means the encoder wants another frame, EOF that it is drained after the null frame.
    // Both end the call well, even when no packet came out.
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 1;
    if (code < 0) return say(why, room, "cannot encode a frame", code);
    // Every frame lasts one frame's time; the last one too, so the video's
    // length is its frames' count over the pace.
    if (e->packet->duration == 0) e->packet->duration = 1;
    // The encoder counts in frames, the muxer in its stream's own unit, which
    // avformat_write_header may have changed. With 70 frames a second and a unit of 1 ms, frame 7
    // becomes 100.
    av_packet_rescale_ts(e->packet, e->codec->time_base, e->format->streams[e->stream_index]->time_base);
    e->packet->stream_index = e->stream_index;
    // This takes over the packet's data and leaves the packet blank for the next round.
    code = av_interleaved_write_frame(e->format, e->packet);
    if (code < 0) return say(why, room, "cannot write a frame", e->write_error ? e->write_error : code);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) VideoEncoder *egascene_video_open(const VideoEncoding *encoding,
                                                                         VideoSink sink, char *why, int room) {
  // The libraries' own reports would add lines beside the tool's one line.
  av_log_set_level(AV_LOG_QUIET);
  auto *e = new (std::nothrow) VideoEncoder;
  if (!e) {
    std::snprintf(why, static_cast<std::size_t>(room), "out of memory");
    return nullptr;
  }
  e->sink = sink;
  const bool webm = encoding->webm != 0, lossless = encoding->lossless != 0;
  const int w = encoding->width, h = encoding->height, fps = encoding->fps;

  int code = avformat_alloc_output_context2(&e->format, nullptr, webm ? "webm" : "mp4", nullptr);
  if (code < 0) return failed(e, why, room, "cannot start the container", code);
  const char *encoder_name = webm ? "libvpx-vp9" : lossless ? "libx264rgb" : "libx264";
  const AVCodec *encoder = avcodec_find_encoder_by_name(encoder_name);
  if (!encoder)
    return failed(e, why, room, std::string("the codec library has no ") + encoder_name + " encoder",
                  AVERROR_ENCODER_NOT_FOUND);
  e->codec = avcodec_alloc_context3(encoder);
  if (!e->codec) return failed(e, why, room, "cannot start the encoder", AVERROR(ENOMEM));
  AVCodecContext *c = e->codec;
  c->width = w;
  c->height = h;
  // One tick is one frame, so the frame's number serves as its pts.
  c->time_base = {1, fps};
  c->framerate = {fps, 1};
  c->gop_size = 2 * fps;  // a key frame every 2 s, to seek to
  // Frames in the order shown, none held back for later ones: the first is
  // shown at 0 whatever the player makes of the container's edit list.
  c->max_b_frames = 0;
  // hardware_concurrency may return 0 when it does not know; the limits make that 1 and hold large
  // machines to 8.
  c->thread_count = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  if (lossless) {
    c->pix_fmt = webm ? AV_PIX_FMT_GBRP : AV_PIX_FMT_BGR0;
    c->colorspace = AVCOL_SPC_RGB;
  } else {
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
  }
  // Some containers keep the codec's headers once at the front, not in the packets; the encoder
  // must hear of it before avcodec_open2.
  if (e->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary *options = nullptr;
  if (webm) {
    // Flat colours and still scenes: the fastest settings lose little here.
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    if (lossless) {
      av_dict_set(&options, "lossless", "1", 0);
    } else {
      av_dict_set(&options, "crf", "24", 0);
      // With libvpx, crf gives constant quality only when the bit rate is 0; otherwise the rate
      // acts as a cap.
      c->bit_rate = 0;
    }
  } else {
    av_dict_set(&options, "preset", "fast", 0);
    av_dict_set(&options, lossless ? "qp" : "crf", lossless ? "0" : "18", 0);
  }
  code = avcodec_open2(c, encoder, &options);
  // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (code < 0) return failed(e, why, room, std::string("cannot start the ") + encoder_name + " encoder", code);

  AVStream *stream = avformat_new_stream(e->format, nullptr);
  if (!stream) return failed(e, why, room, "cannot add the video stream", AVERROR(ENOMEM));
  stream->time_base = c->time_base;
  stream->avg_frame_rate = c->framerate;
  // Copied after the encoder is opened, as opening it fills in the extradata the muxer needs.
  code = avcodec_parameters_from_context(stream->codecpar, c);
  if (code < 0) return failed(e, why, room, "cannot describe the video stream", code);
  e->stream_index = stream->index;

  auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
  if (!buffer) return failed(e, why, room, "cannot start the container", AVERROR(ENOMEM));
  e->io = avio_alloc_context(buffer, kIoBufferBytes, 1, e, nullptr, write_packet, sink.seek ? seek : nullptr);
  if (!e->io) {
    // No context owns the buffer yet, so egascene_video_free would not find it.
    av_free(buffer);
    return failed(e, why, room, "cannot start the container", AVERROR(ENOMEM));
  }
  e->format->pb = e->io;
  e->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary *muxing = nullptr;
  // A pipe cannot go back: MP4 then puts its index before each piece.
  if (!webm && !sink.seek) av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  code = avformat_write_header(e->format, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return failed(e, why, room, "cannot write the header", code);

  e->frame = av_frame_alloc();
  e->packet = av_packet_alloc();
  if (!e->frame || !e->packet) return failed(e, why, room, "cannot start the encoder", AVERROR(ENOMEM));
  e->frame->format = c->pix_fmt;
  e->frame->width = w;
  e->frame->height = h;
  code = av_frame_get_buffer(e->frame, 0);
  if (code < 0) return failed(e, why, room, "cannot start the encoder", code);
  // Lossless H.264 takes the BGR0 input as it is; the other three modes need their pixels
  // converted, at the same size.
  if (c->pix_fmt != AV_PIX_FMT_BGR0) {
    e->convert = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, c->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!e->convert) return failed(e, why, room, "cannot convert the colours", AVERROR(ENOMEM));
    if (!lossless) {
      // Full-range RGB to the video range of BT.709, which the stream says it holds.
      sws_setColorspaceDetails(e->convert, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                               0, 0, 1 << 16, 1 << 16);
    }
  }
  return e;
}

__attribute__((visibility("default"))) int egascene_video_add(VideoEncoder *e, const std::uint32_t *bgr0, char *why,
                                                              int room) {
  // The encoder may still hold a reference to the last picture; this gives the frame a buffer of
  // its own before the new pixels go in.
  int code = av_frame_make_writable(e->frame);
  if (code < 0) return say(why, room, "cannot write a frame", code);
  const int w = e->codec->width, h = e->codec->height;
  const std::uint8_t *source[1] = {reinterpret_cast<const std::uint8_t *>(bgr0)};
  const int stride[1] = {w * 4};
  if (e->convert) {
    sws_scale(e->convert, source, stride, 0, h, e->frame->data, e->frame->linesize);
  } else {
    // Copied row by row because linesize may be padded beyond w * 4 bytes.
    for (int y = 0; y < h; y++) {
      std::copy_n(source[0] + static_cast<std::ptrdiff_t>(y) * stride[0], stride[0],
                  e->frame->data[0] + static_cast<std::ptrdiff_t>(y) * e->frame->linesize[0]);
    }
  }
  e->frame->pts = e->frames++;
  return encode(e, e->frame, why, room);
}

__attribute__((visibility("default"))) int egascene_video_finish(VideoEncoder *e, char *why, int room) {
  // The null frame drains the packets still in the encoder; they must be written before the
  // trailer closes the container.
  if (!encode(e, nullptr, why, room)) return 0;
  const int code = av_write_trailer(e->format);
  if (code < 0) return say(why, room, "cannot finish the video", e->write_error ? e->write_error : code);
  // Bytes may still sit in the I/O buffer, and a failed write may show up just in the context's
  // error, so a good trailer alone does not prove the output whole.
  avio_flush(e->io);
  if (e->io->error < 0 || e->write_error)
    return say(why, room, "cannot finish the video", e->write_error ? e->write_error : e->io->error);
  return 1;
}

__attribute__((visibility("default"))) void egascene_video_free(VideoEncoder *e) {
  if (!e) return;
  if (e->io) {
    // The buffer is freed through the context, as the library may have replaced the one given to
    // it; avio_context_free leaves it alone.
    av_freep(&e->io->buffer);
    avio_context_free(&e->io);
  }
  if (e->format) {
    // The I/O context is already gone, so the format must not keep pointing at it.
    e->format->pb = nullptr;
    avformat_free_context(e->format);
  }
  avcodec_free_context(&e->codec);
  sws_freeContext(e->convert);
  av_frame_free(&e->frame);
  av_packet_free(&e->packet);
  delete e;
}
}
