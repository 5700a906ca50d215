// egascene-dos-replay: the host half of the DOS build's replay tool.
//   egascene-dos-replay keys OPTIONS KEYS.BIN
//       the key script of egascene-replay (--keys, --keys-file, --frames) as
//       the key file that REPLAY.COM reads
//   egascene-dos-replay convert DIR OPTIONS
//       TRACE.BIN and FRAMES.BIN in DIR, as REPLAY.COM wrote them, turned into
//       egascene-replay's outputs (--trace, --png, --pngs, --aspect), written
//       by the same code, so that the files compare byte for byte
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/output_file.h"
#include "platform/posix/png_writer.h"
#include "tools/replay/dos/replay_format.h"
#include "tools/replay/key_script.h"
#include "tools/replay/options.h"
#include "tools/replay/outputs.h"
#include "tools/replay/picture.h"
#include "tools/replay/trace_line.h"

namespace {

constexpr const char kUsage[] =
    "usage: egascene-dos-replay keys [--keys SCRIPT | --keys-file FILE] [--frames N] KEYS.BIN\n"
    "       egascene-dos-replay convert DIR [--trace FILE|-] [--png FILE] [--pngs DIR] [--aspect]\n";

int fail(const std::string &message, int status = 1) {
  std::fprintf(stderr, "egascene-dos-replay: %s\n", message.c_str());
  return status;
}

bool read_file(const std::string &path, std::string *bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *bytes = all.str();
  return !in.bad();
}

// Little-endian values out of a byte string; `ok` turns false at the end.
struct Reader {
  const std::string &bytes;
  std::size_t at = 0;
  bool ok = true;

  bool more() const { return at < bytes.size(); }
  void raw(void *out, std::size_t n) {
    if (!ok || bytes.size() - at < n) {
      ok = false;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, bytes.data() + at, n);
    at += n;
  }
  template <class T>
  void operator()(T &v) { raw(&v, sizeof v); }
  bool magic(const char (&m)[4]) {
    char got[4];
    raw(got, 4);
    return ok && std::memcmp(got, m, 4) == 0;
  }
};

template <class T>
void put(std::string &out, T v) {
  out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

int write_keys(const replay::Options &options, const std::string &path) {
  std::string script = options.keys.value_or("");
  if (options.keys_file && !read_file(*options.keys_file, &script))
    return fail(*options.keys_file + ": cannot read the key script");
  const replay::ScriptResult keys = replay::parse_key_script(script);
  if (!keys.ok) return fail("bad key token '" + keys.bad_token + "': " + keys.reason);
  const std::int64_t frames = options.frames.value_or(keys.timeline.frames);
  if (frames > UINT32_MAX) return fail("too many frames for the DOS replay");

  std::string out(replay_format::kKeysMagic, 4);
  put(out, static_cast<std::uint32_t>(frames));
  put(out, static_cast<std::uint32_t>(keys.timeline.steps.size()));
  for (const replay::Step &step : keys.timeline.steps) {
    put(out, static_cast<std::uint32_t>(step.frames));
    put(out, static_cast<std::uint16_t>(step.keys.size()));
    for (std::uint16_t word : step.keys) put(out, word);
  }
  std::string error;
  if (int status = replay::check_outputs({{"KEYS.BIN", path}}, "", &error)) return fail(error, status);
  posix::OutputFile file;
  if (!file.open(path, &error)) return fail(error);
  if (std::fwrite(out.data(), 1, out.size(), file.stream()) != out.size())
    return fail(path + ": " + std::strerror(errno));
  if (!file.commit(&error)) return fail(error);
  return 0;
}

// One record of TRACE.BIN into the world variables and `fills`.
bool read_record(Reader &in, long long *frame, bool *quit, std::vector<replay::FillRecord> *fills) {
  if (!in.magic(replay_format::kFrameMagic)) return false;
  std::uint32_t number;
  std::uint8_t quit_flag, count;
  in(number);
  in(quit_flag);
  for (const world::Variable &v : world::kVariables) in.raw(v.address, v.bytes);
  in(count);
  fills->clear();
  for (int i = 0; i < count; i++) {
    std::uint8_t points, fill, outline;
    std::int16_t pts[2 * replay_format::kMaxFillPoints];
    in(points);
    in(fill);
    in(outline);
    in(pts);
    if (points > replay_format::kMaxFillPoints) return false;
    replay::FillRecord f{};
    f.points = points;
    f.fill = fill;
    f.outline = outline;
    std::memcpy(f.pts, pts, sizeof(std::int16_t) * 2 * points);
    fills->push_back(f);
  }
  *frame = number;
  *quit = quit_flag != 0;
  return in.ok;
}

// Four planes, 80 bytes a row, into one palette index per pixel.
void planes_to_page(const std::uint8_t *planes, std::uint8_t *page) {
  for (int i = 0; i < host::kPageBytes; i++) {
    int byte = i / 8, bit = 7 - i % 8;
    std::uint8_t colour = 0;
    for (int p = 0; p < 4; p++)
      colour |= static_cast<std::uint8_t>(((planes[p * replay_format::kPlaneBytes + byte] >> bit) & 1) << p);
    page[i] = colour;
  }
}

int convert(const std::string &dir, const replay::Options &options) {
  if (!options.gif.empty()) return fail("--gif is not made from a DOS replay");
  std::string trace_bytes, frame_bytes, error;
  if (!read_file(dir + "/TRACE.BIN", &trace_bytes)) return fail(dir + "/TRACE.BIN: cannot read");
  if (!read_file(dir + "/FRAMES.BIN", &frame_bytes)) return fail(dir + "/FRAMES.BIN: cannot read");
  if (trace_bytes.empty()) return fail(dir + "/TRACE.BIN: empty: the program did not start");

  if (int status = replay::check_outputs({{"--trace", options.trace}, {"--png", options.png}}, options.pngs_dir,
                                         &error))
    return fail(error, status);
  posix::OutputFile trace_file;
  std::FILE *trace = nullptr;
  if (!options.trace.empty()) {
    if (!trace_file.open(options.trace, &error)) return fail(error);
    trace = trace_file.stream();
  }
  Reader records{trace_bytes};
  std::vector<replay::FillRecord> fills;
  std::string line;
  while (records.more()) {
    long long frame;
    bool quit;
    if (!read_record(records, &frame, &quit, &fills)) return fail(dir + "/TRACE.BIN: damaged record");
    if (!trace) continue;
    line.clear();
    replay::append_trace_line(line, frame, fills, quit);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), trace) != line.size())
      return fail(trace_file.shown() + ": " + std::strerror(errno));
  }

  const replay::PictureShape shape = replay::picture_shape(options.aspect);
  std::vector<std::uint8_t> planes(4 * replay_format::kPlaneBytes), page(host::kPageBytes),
      picture(static_cast<std::size_t>(shape.width) * shape.height);
  bool has_picture = false;
  Reader pictures{frame_bytes};
  while (pictures.more()) {
    std::uint32_t frame;
    if (!pictures.magic(replay_format::kPictureMagic)) return fail(dir + "/FRAMES.BIN: damaged picture");
    pictures(frame);
    pictures.raw(planes.data(), planes.size());
    if (!pictures.ok) return fail(dir + "/FRAMES.BIN: damaged picture");
    planes_to_page(planes.data(), page.data());
    replay::make_picture(page.data(), options.aspect, picture.data());
    has_picture = true;
    if (!options.pngs_dir.empty()) {
      posix::PngPicture png{picture.data(), shape.width, shape.height, shape.per_unit_x, shape.per_unit_y};
      if (!posix::write_png(options.pngs_dir + "/" + replay::picture_name(frame), png, &error)) return fail(error);
    }
  }
  if (!options.png.empty()) {
    if (!has_picture) return fail(options.png + ": no frame was drawn, so there is no picture");
    posix::PngPicture png{picture.data(), shape.width, shape.height, shape.per_unit_x, shape.per_unit_y};
    if (!posix::write_png(options.png, png, &error)) return fail(error);
  }
  if (trace_file.is_open() && !trace_file.commit(&error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error
  posix::remove_unfinished_outputs_on_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "keys") {
    std::string path = args.back();
    replay::OptionsResult parsed =
        replay::parse_options(std::vector<std::string>(args.begin() + 1, args.end() - 1));
    if (!parsed.ok) return fail(parsed.error);
    return write_keys(parsed.options, path);
  }
  if (args.size() >= 2 && args[0] == "convert") {
    replay::OptionsResult parsed = replay::parse_options(std::vector<std::string>(args.begin() + 2, args.end()));
    if (!parsed.ok) return fail(parsed.error);
    return convert(args[1], parsed.options);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
