// What one replay run is asked for: its key script, its length and its
// outputs, as egascene-replay's command line gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/video_writer.h"

namespace replay {

struct Options {
  std::optional<std::string> keys;       // --keys SCRIPT
  std::optional<std::string> keys_file;  // --keys-file FILE
  std::optional<std::int64_t> frames;    // --frames N
  std::int64_t from = 0;                 // --from N: the trace and pictures from frame N
  std::string trace;                     // --trace FILE, "-" for standard output
  std::string png, pngs_dir, gif;        // --png FILE, --pngs DIR, --gif FILE
  bool aspect = false;                   // --aspect
  std::string video;                     // --video FILE (.webm or .mp4)
  VideoSize video_size;                  // --video-size WxH
  bool video_size_given = false;
  bool video_lossless = false;           // --video-lossless
  bool help = false;                     // --help
  bool version = false;                  // --version
  // A script, a frame count or an output: without one there is nothing to do.
  bool has_work() const { return keys || keys_file || frames || !trace.empty() || !png.empty() || !pngs_dir.empty() || !gif.empty() ||
           !video.empty(); }
};

}  // namespace replay
