// Watches the program run on the headless back-end: types the script's keys
// at each page flip and writes the trace and the pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "session/gif_writer.h"
#include "session/key_script.h"
#include "session/replay_options.h"
#include "platform/host/picture.h"
#include "session/progress_line.h"
#include "session/trace_writer.h"
#include "session/video_writer.h"

namespace replay {

class Recorder : public graph::Hooks {
 public:
  // `frames`: the run ends at the flip that would start frame frames + 1.
  Recorder(const Options &options, std::string_view script, std::int64_t frames);

  // Checks every output before anything runs: 0 when all can be written,
  // else the exit status (see check_outputs) and why in `error`.
  int prepare(std::string *error);

  void on_fill(const std::int16_t *pts, int n, int fill, int outline) override;
  void on_show(int page, bool flip) override;
  void on_close() override;

 private:
  bool open_outputs(std::string *error);
  bool take_picture(int page, std::int64_t frame, std::string *error);
  void copy_last_picture();
  [[noreturn]] void finish();
  [[noreturn]] void fail(const std::string &error);
  [[noreturn]] void interrupted();
  void abandon();

  const Options &options_;
  ScriptCursor keys_;
  std::int64_t frames_;
  std::int64_t flips_ = 0;  // the frame now being drawn

  TraceWriter trace_;
  GifWriter gif_;
  VideoWriter video_;
  VideoSettings video_settings_;
  ProgressLine progress_;
  host::PictureShape shape_;
  std::vector<std::uint8_t> picture_;  // the picture of the last frame drawn
  bool has_picture_ = false;
  int uncopied_page_ = -1;             // the page holding it, while picture_ does not yet
};

}  // namespace replay
