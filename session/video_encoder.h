// The video encoder, built as a module of its own (egascene-video.so) that
// the replay tool loads only for --video: the codec libraries it brings take
// some 160 shared libraries and 150 MB of address space, which no other run
// should pay for. The tool keeps the file (its output rules) and the
// stretched picture; the encoder writes through the tool's calls.
#pragma once

#include <cstdint>

extern "C" {

// The encoder's bytes go out through these; `target` is passed back.
struct VideoSink {
  void *target;
  // Returns `size`, or a negative errno.
  int (*write)(void *target, const std::uint8_t *data, int size);
  // fseek's `whence`; returns the new offset, or a negative errno. Null when
  // the output cannot go back (a pipe).
  std::int64_t (*seek)(void *target, std::int64_t offset, int whence);
};

struct VideoEncoding {
  int webm;  // 1: VP9 in WebM; 0: H.264 in MP4
  int width, height, fps;
  int lossless;
};

struct VideoEncoder;

// The module's functions, by these names. Each failure fills `why` (at most
// `room` bytes, ending in 0) and returns null or false (0); the encoder is
// then of no more use but to be freed.
using VideoOpen = VideoEncoder *(const VideoEncoding *encoding, VideoSink sink, char *why, int room);
// `bgr0`: width * height pixels, B, G, R and an unused byte each.
using VideoAdd = int(VideoEncoder *encoder, const std::uint32_t *bgr0, char *why, int room);
using VideoFinish = int(VideoEncoder *encoder, char *why, int room);
using VideoFree = void(VideoEncoder *encoder);

VideoOpen egascene_video_open;
VideoAdd egascene_video_add;
VideoFinish egascene_video_finish;
VideoFree egascene_video_free;
}
