/*
 * Turns the command line into an Options value. Each row of kOptions joins the texts that help and
 * usage show with a handler that checks one option's value and stores it, and the handler answers
 * with an error line, or an empty string when the value is accepted. parse_options gives the table
 * to the catalogue's parser, then applies the rule that needs the whole line read: the video
 * settings need --video.
 */
#include "tools/replay/options.h"

#include <array>

#include "session/key_script.h"

namespace replay {
namespace {

// Reads plain decimal digits, so signs, spaces and an empty text are refused. The ten-character
// limit keeps the sum at 9999999999 or less, well inside 64 bits, before it is compared with
// kMaxFrames; leading zeros count towards it. On failure *n keeps its old value.
bool parse_frames(const std::string &text, std::int64_t *n) {
  if (text.empty() || text.size() > 10) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxFrames) return false;
  *n = v;
  return true;
}

// Looks at both fields whichever option is being read, so the order of --keys and --keys-file
// makes no difference and a second script is refused, even by the same option. An empty --keys
// text still counts as a script given.
std::string take_script(std::optional<std::string> *script, Options *o, const std::string &value) {
  if (o->keys || o->keys_file) return "give at most one of --keys and --keys-file";
  *script = value;
  return std::string();
}

// An output's name: any but the empty one.
std::string take_output(std::string *output, const char *name, const std::string &value) {
  if (value.empty()) return std::string(name) + " needs a value";
  *output = value;
  return std::string();
}

std::string take_flag(bool *flag) {
  *flag = true;
  return std::string();
}

// The size is written out by hand and must grow with the table: too many rows do not compile,
// while too large a size can leave blank rows at the end.
const std::array<Option, 14> kOptions{{
    {{"--keys", nullptr, "SCRIPT", "the key script (below); at most one of --keys and --keys-file"},
     [](Options *o, const std::string &v) { return take_script(&o->keys, o, v); }},
    {{"--keys-file", nullptr, "FILE", "the key script, read from FILE"},
     [](Options *o, const std::string &v) {
       if (v.empty()) return std::string("--keys-file needs a value");
       return take_script(&o->keys_file, o, v);
     }},
    {{"--frames", nullptr, "N", "run exactly N frames (default: the script's length)"},
     [](Options *o, const std::string &v) {
       std::int64_t n = 0;
       if (v.empty()) return std::string("--frames needs a value");
       if (!parse_frames(v, &n)) return "--frames needs a whole number from 0 to 1000000000, not '" + v + "'";
       // Stored even when it is 0: the field is optional, and the script's length is used when it
       // is unset, so --frames 0 differs from no --frames.
       o->frames = n;
       return std::string();
     }},
    {{"--from", nullptr, "N",
      "the trace's lines and the pictures from frame N on; the frames before run undrawn, as fast as the loop computes"},
     [](Options *o, const std::string &v) {
       if (v.empty()) return std::string("--from needs a value");
       if (!parse_frames(v, &o->from)) return "--from needs a whole number from 0 to 1000000000, not '" + v + "'";
       return std::string();
     }},
    {{"--trace", nullptr, "FILE|-",
      "JSON Lines: the world state after set-up, then each frame's state and polygon fills; - for standard output"},
     [](Options *o, const std::string &v) { return take_output(&o->trace, "--trace", v); }},
    {{"--png", nullptr, "FILE", "the last picture, an indexed PNG"},
     [](Options *o, const std::string &v) { return take_output(&o->png, "--png", v); }},
    {{"--pngs", nullptr, "DIR", "every picture, DIR/frame-00001.png onward"},
     [](Options *o, const std::string &v) { return take_output(&o->pngs_dir, "--pngs", v); }},
    {{"--gif", nullptr, "FILE", "an animated GIF at the program's 70 frames a second, looping (35 pictures a second: none lasts under 2/100 s)"},
     [](Options *o, const std::string &v) { return take_output(&o->gif, "--gif", v); }},
    {{"--aspect", nullptr, nullptr,
      "pictures of 640 x 480 square pixels (else 640 x 350, with the pixel shape in the PNG's pHYs)"},
     [](Options *o, const std::string &) { return take_flag(&o->aspect); }},
    {{"--video", nullptr, "FILE",
      "a video of every picture: FILE.webm is VP9, FILE.mp4 H.264; at the recording's pace (its first line), else "
      "70 frames a second; the picture stretched as the window stretches it (docs/sharing.md)"},
     [](Options *o, const std::string &v) {
       if (v.empty()) return std::string("--video needs a value");
       if (video_format(v) == VideoFormat::none)
         return "--video needs a name ending in .webm (VP9) or .mp4 (H.264), not '" + v + "'";
       o->video = v;
       return std::string();
     }},
    {{"--video-size", nullptr, "WxH", "the video's size: even, 4:3, 320x240 to 3840x2880 (default 1280x960)"},
     [](Options *o, const std::string &v) {
       std::string error;
       if (!parse_video_size(v, &o->video_size, &error)) return error;
       // Remembers that a size was asked for, which video_size alone cannot tell when the size
       // given equals the default.
       o->video_size_given = true;
       return std::string();
     }},
    {{"--video-lossless", nullptr, nullptr,
      "the video's colours exactly as shown: VP9 lossless or H.264 at quantiser 0, in RGB (large files, for checks)"},
     [](Options *o, const std::string &) { return take_flag(&o->video_lossless); }},
    {{"--help", "-h", nullptr, "print this text and end"},
     [](Options *o, const std::string &) { return take_flag(&o->help); }},
    {{"--version", nullptr, nullptr, "print the version and end"},
     [](Options *o, const std::string &) { return take_flag(&o->version); }},
}};

}  // namespace

std::span<const Option> option_table() { return kOptions; }

OptionsResult parse_options(const std::vector<std::string> &args) {
  catalogue::Parsed<Options> parsed = catalogue::parse_options(option_table(), args, {false, false});
  const Options &o = parsed.options;
  // Runs after all the arguments are read, so --video-size may come before --video. An error
  // already found is kept, and when both settings lack --video the message names --video-size.
  if (parsed.error.empty() && o.video.empty() && (o.video_size_given || o.video_lossless))
    parsed.error = std::string(o.video_size_given ? "--video-size" : "--video-lossless") + " needs --video";
  return {parsed.error.empty(), parsed.options, parsed.error};
}

std::string usage() { return catalogue::usage("egascene-replay", catalogue::texts(option_table())); }

}  // namespace replay
