// The replay tool's videos, decoded again with the codec libraries and
// compared frame by frame with the tool's own pictures of the same run,
// stretched as the window stretches them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/page_pixels.h"
#include "tests/replay/replay_support.h"
#include "session/recorded_pace.h"
#include "session/video_writer.h"

namespace {

namespace fs = std::filesystem;
using harness::TempDir;
using replay_test::read_png;
using replay_test::run_replay;

// The camera pulled back and carried round, the cursor turned and driven:
// frames that differ everywhere, and still ones between.
const char kScript[] = "F6*4 Up*3 F1 wait:2 F1 F1 Left*4 wait:3 Right*2 F3 F5 wait:2";
constexpr int kFrames = 25;

struct Decoded {
  std::string codec, pixel_format, colour_space;
  int width = 0, height = 0;
  AVRational rate{0, 1};
  double duration = -1;       // as the container says, in seconds; -1 when it does not
  bool fragmented = false;    // MP4 written in pieces, as to a pipe
  std::vector<double> seconds;                     // each frame's time
  std::vector<std::vector<std::uint32_t>> frames;  // 0xFFRRGGBB
};

// Every frame of the file's video stream, as RGB; YUV read back with the
// BT.709 video range the stream says it holds.
Decoded decode(const std::string &path) {
  Decoded out;
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  avformat_find_stream_info(format, nullptr);
  const AVCodec *decoder = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0) throw std::runtime_error("no video stream in " + path);
  AVStream *stream = format->streams[index];
  AVCodecContext *codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, stream->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  out.codec = decoder->name;
  out.rate = stream->avg_frame_rate;
  if (format->duration != AV_NOPTS_VALUE) out.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
  // A fragmented MP4 holds a movie fragment box; a plain one holds none.
  const std::string bytes = harness::read_file(path);
  out.fragmented = bytes.find("moof") != std::string::npos;
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  SwsContext *convert = nullptr;
  auto take = [&]() {
    while (avcodec_receive_frame(codec, frame) == 0) {
      out.width = frame->width;
      out.height = frame->height;
      out.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
      out.colour_space = av_color_space_name(frame->colorspace);
      if (!convert) {
        convert = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                 frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
        if (frame->colorspace == AVCOL_SPC_BT709)
          sws_setColorspaceDetails(convert, sws_getCoefficients(SWS_CS_ITU709), 0, sws_getCoefficients(SWS_CS_DEFAULT),
                                   1, 0, 1 << 16, 1 << 16);
      }
      std::vector<std::uint32_t> rgb(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
      std::uint8_t *planes[1] = {reinterpret_cast<std::uint8_t *>(rgb.data())};
      const int stride[1] = {frame->width * 4};
      sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, stride);
      out.frames.push_back(std::move(rgb));
      out.seconds.push_back(static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(codec, packet);
      take();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(codec, nullptr);
  take();
  sws_freeContext(convert);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return out;
}

// The tool's picture of frame k, stretched to the video's size.
std::vector<std::uint32_t> stretched_picture(const std::string &pngs, int k, int w, int h) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05d.png", k);
  const replay_test::IndexedImage page = read_png(pngs + name);
  window::Scaler scaler;
  EXPECT_TRUE(scaler.resize(w, h, window::Filter::even));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.convert(page.pixels.data(), {0, page.height}, out.data(), w);
  return out;
}

int channel_difference(std::uint32_t a, std::uint32_t b, int shift) {
  return std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
}

struct Kind {
  const char *name;
  const char *file;
  bool lossless;
  const char *codec, *pixel_format;
};

void PrintTo(const Kind &k, std::ostream *os) { *os << k.name; }

class Video : public testing::TestWithParam<Kind> {};

// Lossless: every pixel of every frame is the picture's; lossy: close to it
// on average (the codecs' colour planes have half the size, so edges blur)
// in the BT.709 colours it says it holds. Either way one video frame for
// each picture, 1/70 s apart.
TEST_P(Video, EachFrameIsThePictureOfItsFrameAtTheProgramsPace) {
  const Kind &kind = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--keys", kScript, "--pngs", dir.file("pngs"), "--video", dir.file(kind.file)};
  if (kind.lossless) args.push_back("--video-lossless");
  const harness::ProcessResult r = run_replay(args, 120);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const Decoded video = decode(dir.file(kind.file));
  EXPECT_EQ(video.codec, std::string(kind.codec));
  EXPECT_EQ(video.pixel_format, std::string(kind.pixel_format));
  if (!kind.lossless) {
    EXPECT_EQ(video.colour_space, "bt709");
  }
  EXPECT_EQ(video.width, 1280);
  EXPECT_EQ(video.height, 960);
  EXPECT_EQ(av_cmp_q(video.rate, AVRational{70, 1}), 0) << video.rate.num << "/" << video.rate.den;
  ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(kFrames));
  // A file can go back: its length is in its header, and an MP4 is one piece.
  EXPECT_NEAR(video.duration, kFrames / 70.0, 1 / 70.0 + 0.001);
  EXPECT_FALSE(video.fragmented);
  for (int k = 1; k <= kFrames; k++) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_NEAR(video.seconds[k - 1], (k - 1) / 70.0, 0.001);
    const std::vector<std::uint32_t> want = stretched_picture(dir.file("pngs"), k, 1280, 960);
    const std::vector<std::uint32_t> &got = video.frames[static_cast<std::size_t>(k - 1)];
    ASSERT_EQ(got.size(), want.size());
    std::int64_t differing = 0, total = 0;
    for (std::size_t i = 0; i < want.size(); i++) {
      const int d = channel_difference(got[i], want[i], 0) + channel_difference(got[i], want[i], 8) +
                    channel_difference(got[i], want[i], 16);
      differing += d != 0;
      total += d;
    }
    if (kind.lossless) {
      EXPECT_EQ(differing, 0);
    } else {
      EXPECT_LT(static_cast<double>(total) / (3.0 * static_cast<double>(want.size())), 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Video,
                         testing::Values(Kind{"WebmLossless", "v.webm", true, "vp9", "gbrp"},
                                         Kind{"Mp4Lossless", "v.mp4", true, "h264", "gbrp"},
                                         Kind{"Webm", "v.webm", false, "vp9", "yuv420p"},
                                         Kind{"Mp4", "v.mp4", false, "h264", "yuv420p"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A recording plays at the pace it was made at, and the size is the one asked
// for, the page stretched to it.
TEST(VideoPace, ARecordingsPaceAndTheSizeAsked) {
  TempDir dir;
  harness::write_file(dir.file("slow.keys"),
                      "# egascene 1.0.0 recording, display window, 10 frames per second, 12 frames\n"
                      "F1*3 Left*4 wait:5\n");
  const harness::ProcessResult r = run_replay({"--keys-file", dir.file("slow.keys"), "--video", dir.file("v.mp4"),
                                               "--video-size", "640x480", "--video-lossless", "--pngs",
                                               dir.file("pngs")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Decoded video = decode(dir.file("v.mp4"));
  EXPECT_EQ(av_cmp_q(video.rate, AVRational{10, 1}), 0) << video.rate.num << "/" << video.rate.den;
  ASSERT_EQ(video.frames.size(), 12u);
  EXPECT_NEAR(video.seconds[11], 1.1, 0.001);
  EXPECT_EQ(video.frames[11], stretched_picture(dir.file("pngs"), 12, 640, 480));
}

TEST(VideoPace, ReadFromTheRecordingsFirstLine) {
  const struct {
    const char *script;
    int pace;
  } cases[] = {
      {"# egascene 1.0.0 recording, display window, 10 frames per second, 111 frames\nUp", 10},
      {"# egascene 1.0.0 recording, display terminal, 1000 frames per second, 3 frames\r\nUp", 1000},
      {"# egascene 1.0.0 recording, display window, unpaced, 3 frames\nUp", 0},
      {"# egascene 1.0.0 recording, display window, 1001 frames per second, 3 frames\n", 0},
      {"# egascene 1.0.0 recording, display window, 07 frames per second, 3 frames\n", 0},
      {"# a drive, 10 frames per second, 3 frames\nUp", 0},
      {"Up\n# egascene 1.0.0 recording, display window, 10 frames per second, 1 frames\n", 0},
      {"", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(replay::recorded_pace(c.script), c.pace) << c.script;
}

TEST(VideoOptions, SizeAndNameChecked) {
  // A width of 0 marks a size refused.
  const struct {
    const char *size;
    int width, height;
  } sizes[] = {{"1280x960", 1280, 960}, {"320x240", 320, 240}, {"3840x2880", 3840, 2880},
               {"1440x1080", 1440, 1080}, {"1920x1080", 0, 0}, {"1282x961", 0, 0},
               {"318x238", 0, 0}, {"3848x2886", 0, 0}, {"1280", 0, 0}, {"x960", 0, 0},
               {"1280x960x2", 0, 0}, {"-1280x960", 0, 0}, {"99999999x960", 0, 0}};
  for (const auto &c : sizes) {
    replay::VideoSize size{0, 0};
    std::string error;
    EXPECT_EQ(replay::parse_video_size(c.size, &size, &error), c.width != 0) << c.size << ": " << error;
    if (c.width != 0) {
      EXPECT_EQ(size.width, c.width) << c.size;
      EXPECT_EQ(size.height, c.height) << c.size;
    } else {
      EXPECT_NE(error.find("--video-size"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(replay::video_format("a/b.webm"), replay::VideoFormat::webm);
  EXPECT_EQ(replay::video_format("B.MP4"), replay::VideoFormat::mp4);
  EXPECT_EQ(replay::video_format("b.mp4.gif"), replay::VideoFormat::none);
  EXPECT_EQ(replay::video_format("mp4"), replay::VideoFormat::none);
}

// Refused before the first frame (status 2), or not writable (status 1):
// one line, and nothing left behind.
TEST(VideoOptions, RefusalsAndFailuresLeaveNothing) {
  TempDir dir;
  harness::write_file(dir.file("plain"), "");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {{"--video", "DIR/v.avi"}, 2, "egascene-replay: --video needs a name ending in .webm (VP9) or .mp4 (H.264), not 'DIR/v.avi' (see egascene-replay --help)"},
      {{"--video", "DIR/v.webm", "--video-size", "1920x1080"}, 2, "egascene-replay: --video-size 1920x1080 is not 4:3: the pixels would not be square (see egascene-replay --help)"},
      {{"--video-lossless", "--gif", "DIR/g.gif"}, 2, "egascene-replay: --video-lossless needs --video (see egascene-replay --help)"},
      {{"--video", "DIR/v.webm", "--gif", "DIR/./v.webm"}, 2, ""},
      {{"--video", "DIR/plain/v.mp4"}, 1, ""},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args{"--keys", "Up*3"};
    for (std::string a : c.args) {
      if (a.rfind("DIR/", 0) == 0) a = dir.path() + a.substr(3);
      args.push_back(a);
    }
    const harness::ProcessResult r = run_replay(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_EQ(replay_test::lines_of(r.err).size(), 1u) << r.err;
    if (!c.line.empty()) {
      std::string want = c.line;
      const std::size_t at = want.find("DIR/");
      if (at != std::string::npos) want.replace(at, 3, dir.path());
      EXPECT_EQ(r.err, want + "\n");
    }
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"plain"}) << c.args[0];
  }
}

// On a terminal, a long run says how far it has come, on one line redrawn
// in place and taken away at the end.
TEST(VideoProgress, ALongRunOnATerminalShowsHowFarItHasCome) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  TempDir dir;
  // Some 3 s on a quiet machine: more than the second before the line shows.
  const harness::ProcessResult r = harness::run_process(
      {"/bin/sh", "-c", "exec \"$0\" --keys 'F1*2500' --video-size 640x480 --video \"$1\" 2>\"$2\"", EGASCENE_REPLAY, dir.file("v.mp4"),
       ptsname(master)},
      EGASCENE_BUILD_DIR, {"PATH=/usr/bin:/bin"}, 300);
  ASSERT_EQ(r.status, 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  close(master);
  EXPECT_NE(shown.find("\regascene-replay: frame "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" of 2500 ("), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
  EXPECT_TRUE(fs::exists(dir.file("v.mp4")));
}

}  // namespace
