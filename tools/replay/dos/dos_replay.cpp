// egascene-dos-replay: the host half of the DOS build's replay tool.
//   egascene-dos-replay keys OPTIONS KEYS.BIN
//       the key script of egascene-replay (--keys, --keys-file, --frames) as
//       the key file that REPLAY.COM reads
//   egascene-dos-replay convert DIR OPTIONS
//       TRACE.BIN and FRAMES.BIN in DIR, as REPLAY.COM wrote them, turned into
//       egascene-replay's outputs (--trace, --png, --pngs, --aspect), written
//       by the same code, so that the files compare byte for byte
// The commands and their options are catalogue rows (tools/replay/dos/options.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/host/picture.h"
#include "platform/posix/output_file.h"
#include "platform/posix/png_writer.h"
#include "session/key_script.h"
#include "tools/replay/dos/options.h"
#include "tools/replay/dos/replay_format.h"
#include "session/outputs.h"
#include "session/script_file.h"
#include "session/trace_line.h"

namespace {

int fail(const std::string &message, int status = 1) {
  std::fprintf(stderr, "egascene-dos-replay: %s\n", message.c_str());
  return status;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// One of REPLAY.COM's files, opened once: checked, then converted from its
// start. Only a regular file is taken (a FIFO would give its bytes to one
// reading and then wait for ever); opening never waits.
File open_input(const std::string &path, std::string *error) {
  File none(nullptr, std::fclose);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = path + ": cannot read: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return none;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + (S_ISDIR(st.st_mode) ? ": a directory, where REPLAY.COM leaves a file"
                                         : ": not a regular file (a FIFO or device), where REPLAY.COM leaves a file");
    ::close(fd);
    return none;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  File file(::fdopen(fd, "rb"), std::fclose);
  if (!file) {
    *error = path + ": cannot read: " + std::strerror(errno);
    ::close(fd);
  }
  return file;
}

// Little-endian values out of a file, in order; `ok` turns false at its end.
struct Reader {
  std::FILE *file;
  bool ok = true;

  bool more() {
    const int c = std::getc(file);
    if (c == EOF) return false;
    std::ungetc(c, file);
    return true;
  }
  void raw(void *out, std::size_t n) {
    if (!ok || std::fread(out, 1, n, file) != n) {
      ok = false;
      std::memset(out, 0, n);
    }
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

// KEYS.BIN streamed from the script's steps: its size follows the script's,
// a group giving at most the keys the buffer can keep.
int write_keys(const replay::Options &options, const std::string &path) {
  static_assert(replay::kBufferKeys <= replay_format::kMaxStepKeys);
  replay::KeyScript script;
  std::string error;
  if (replay::load_key_script(options, &script, &error) != 0) return fail(error, 2);
  const std::int64_t frames = options.frames.value_or(script.frames);
  std::uint32_t steps = 0;
  replay::Step step;
  for (replay::StepReader reader(script.text); reader.next(&step);) steps++;

  if (int status = replay::check_outputs({{"KEYS.BIN", path}}, "", {{"--keys-file", options.keys_file.value_or("")}},
                                         &error))
    return fail(error, status);
  posix::OutputFile file;
  if (!file.open(path, &error)) return fail(error);
  std::string out(replay_format::kKeysMagic, 4);
  put(out, static_cast<std::uint32_t>(frames));
  put(out, steps);
  replay::StepReader reader(script.text);
  for (bool more = true; more;) {
    more = reader.next(&step);
    if (more) {
      put(out, static_cast<std::uint32_t>(step.frames));
      put(out, static_cast<std::uint16_t>(step.key_count));
      for (int i = 0; i < step.key_count; i++) put(out, step.keys[i]);
    }
    if (!more || out.size() >= 65536) {
      if (std::fwrite(out.data(), 1, out.size(), file.stream()) != out.size())
        return fail(file.shown() + ": " + std::strerror(errno));
      out.clear();
    }
  }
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

// One picture of FRAMES.BIN: its frame and its four planes.
bool read_picture(Reader &in, std::uint32_t *frame, std::vector<std::uint8_t> *planes) {
  if (!in.magic(replay_format::kPictureMagic)) return false;
  in(*frame);
  in.raw(planes->data(), planes->size());
  return in.ok;
}

// What REPLAY.COM left, checked before anything is written: records of
// frames 0 to n in order, only the last one marked quit, and the picture of
// every frame drawn, 1 to n (to n - 1 when Esc ended frame n), in order.
bool check_replay(std::FILE *trace, std::FILE *frames, const std::string &trace_path, const std::string &frames_path,
                  std::string *error) {
  Reader records{trace};
  if (!records.more()) {
    *error = trace_path + ": empty: the program did not start";
    return false;
  }
  long long due = 0, frame = 0;
  bool quit = false;
  std::vector<replay::FillRecord> fills;
  for (; records.more(); due++) {
    if (quit) {
      *error = trace_path + ": frame " + std::to_string(frame) + " is marked quit but is not the last";
      return false;
    }
    if (!read_record(records, &frame, &quit, &fills)) {
      *error = trace_path + ": damaged record where frame " + std::to_string(due) + " was due";
      return false;
    }
    if (frame != due) {
      *error = trace_path + ": a record of frame " + std::to_string(frame) + " where frame " + std::to_string(due) +
               " was due";
      return false;
    }
  }
  const long long drawn = quit ? frame - 1 : frame;
  const std::string has = drawn > 0 ? " (the trace has frames 1 to " + std::to_string(drawn) + ")"
                                    : " (the trace has no frame drawn)";
  Reader pictures{frames};
  std::vector<std::uint8_t> planes(4 * replay_format::kPlaneBytes);
  for (long long k = 1;; k++) {
    if (!pictures.more()) {
      if (k > drawn) return true;
      *error = frames_path + ": no picture of frame " + std::to_string(k) + has;
      return false;
    }
    std::uint32_t number = 0;
    if (!read_picture(pictures, &number, &planes)) {
      *error = frames_path + ": damaged picture where frame " + std::to_string(k) + " was due";
      return false;
    }
    if (number != k || k > drawn) {
      *error = frames_path + ": a picture of frame " + std::to_string(number) + " where " +
               (k > drawn ? "none was due" + has : "frame " + std::to_string(k) + " was due");
      return false;
    }
  }
}

int convert(const std::string &dir, const replay::Options &options) {
  const std::string trace_path = dir + "/TRACE.BIN", frames_path = dir + "/FRAMES.BIN";
  std::string error;
  File trace_in = open_input(trace_path, &error);
  if (!trace_in) return fail(error);
  File frames_in = open_input(frames_path, &error);
  if (!frames_in) return fail(error);
  if (!check_replay(trace_in.get(), frames_in.get(), trace_path, frames_path, &error)) return fail(error);
  if (int status = replay::check_outputs({{"--trace", options.trace}, {"--png", options.png}}, options.pngs_dir,
                                         {{"the input", trace_path}, {"the input", frames_path}}, &error))
    return fail(error, status);
  std::rewind(trace_in.get());
  std::rewind(frames_in.get());
  posix::OutputFile trace_file;
  if (!options.trace.empty() && !trace_file.open(options.trace, &error)) return fail(error);
  Reader records{trace_in.get()};
  std::vector<replay::FillRecord> fills;
  std::string line;
  while (trace_file.is_open() && records.more()) {
    long long frame;
    bool quit;
    if (!read_record(records, &frame, &quit, &fills)) return fail(trace_path + ": changed while it was read");
    line.clear();
    replay::append_trace_line(line, frame, fills, quit);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), trace_file.stream()) != line.size())
      return fail(trace_file.shown() + ": " + std::strerror(errno));
  }

  const host::PictureShape shape = host::picture_shape(options.aspect);
  std::vector<std::uint8_t> planes(4 * replay_format::kPlaneBytes), page(host::kPageBytes),
      picture(static_cast<std::size_t>(shape.width) * shape.height);
  bool has_picture = false;
  Reader pictures{frames_in.get()};
  while (pictures.more()) {
    std::uint32_t frame;
    if (!read_picture(pictures, &frame, &planes)) return fail(frames_path + ": changed while it was read");
    planes_to_page(planes.data(), page.data());
    host::make_picture(page.data(), options.aspect, picture.data());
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

int run(const std::vector<std::string> &args) {
  const dos_replay::Parsed parsed = dos_replay::parse(args);
  if (!parsed.error.empty()) return fail(parsed.error, parsed.status);
  if (parsed.options.help) {
    std::fputs(dos_replay::help_text().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::puts("egascene-dos-replay " EGASCENE_VERSION);
    return 0;
  }
  if (!parsed.command) {
    std::fputs(dos_replay::usage().c_str(), stderr);
    return 2;
  }
  const std::string name = parsed.command->name;
  return name == "keys" ? write_keys(parsed.options, parsed.operand) : convert(parsed.operand, parsed.options);
}

}  // namespace

int main(int argc, char **argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error
  posix::remove_unfinished_outputs_on_signals();
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc &) {
    std::fputs("egascene-dos-replay: out of memory\n", stderr);
    return 1;
  }
}
