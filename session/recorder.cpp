#include "session/recorder.h"

#include <cstdio>
#include <cstdlib>

#include "platform/graphics/hooks.h"
#include "platform/posix/png_writer.h"
#include "session/outputs.h"
#include "session/recorded_pace.h"

namespace replay {

Recorder::Recorder(const Options &options, std::string_view script, std::int64_t frames)
    : options_(options), keys_(script), frames_(frames), shape_(host::picture_shape(options.aspect)) {
  picture_.resize(static_cast<std::size_t>(shape_.width) * static_cast<std::size_t>(shape_.height));
  // A video plays at the pace the recording was made at; else the program's own.
  const int pace = recorded_pace(script);
  video_settings_ = {options.video_size, pace > 0 ? pace : 70, options.video_lossless};
}

int Recorder::prepare(std::string *error) {
  return check_outputs(
      {{"--trace", options_.trace}, {"--png", options_.png}, {"--gif", options_.gif}, {"--video", options_.video}},
      options_.pngs_dir, {{"--keys-file", options_.keys_file.value_or("")}, driver_file_input()}, error);
}

// Opened only once graphics are running, so that a start-up failure of the
// program leaves no file behind.
bool Recorder::open_outputs(std::string *error) {
  if (!options_.trace.empty() && !trace_.open(options_.trace, error)) return false;
  if (!options_.gif.empty() && !gif_.open(options_.gif, shape_.width, shape_.height, error))
    return false;
  if (!options_.video.empty() && !video_.open(options_.video, video_settings_, error)) return false;
  return true;
}

void Recorder::on_fill(const std::int16_t *pts, int n, int fill, int outline) {
  if (flips_ >= options_.from) trace_.add_fill(pts, n, fill, outline);
}

// The page is copied only for outputs that want every picture; for --png
// alone, once at the end (or before the page can be drawn over).
bool Recorder::take_picture(int page, std::int64_t frame, std::string *error) {
  has_picture_ = true;
  uncopied_page_ = page;
  if (!options_.video.empty() && !video_.add_frame(host::page_pixels(page), error)) return false;
  if (options_.pngs_dir.empty() && options_.gif.empty()) return true;
  copy_last_picture();
  if (!options_.pngs_dir.empty()) {
    posix::PngPicture png{picture_.data(), shape_.width, shape_.height, shape_.per_unit_x, shape_.per_unit_y};
    if (!posix::write_png(options_.pngs_dir + "/" + picture_name(frame), png, error)) return false;
  }
  if (!options_.gif.empty() && !gif_.add_frame(picture_.data(), error)) return false;
  return true;
}

void Recorder::copy_last_picture() {
  if (uncopied_page_ < 0) return;
  host::make_picture(host::page_pixels(uncopied_page_), options_.aspect, picture_.data());
  uncopied_page_ = -1;
}

// At the flip that starts frame k: frame k - 1 is complete, its picture comes
// into view, and frame k's keys go into the buffer before its key step. A page
// shown without a flip may be drawn over next (on the way out the program
// shows page 0 and clears it), so the last picture is kept first.
void Recorder::on_show(int page, bool flip) {
  if (!flip) {
    if (!options_.png.empty()) copy_last_picture();
    return;
  }
  std::string error;
  const std::int64_t done = flips_++;
  if (done == 0 && !open_outputs(&error)) fail(error);
  // Before --from the frames are computed, not drawn: every frame clears the
  // page it draws on, so drawing from the frame before `from` leaves both
  // pages exactly as a run drawn throughout.
  graph::set_painting(flips_ >= options_.from - 1);
  if (done >= options_.from && !trace_.write_frame(done, false, &error)) fail(error);
  if (done > 0 && done >= options_.from && !take_picture(page, done, &error)) fail(error);
  progress_.update(done, frames_);
  if (done == frames_) finish();
  const Step &keys = keys_.next();
  for (int i = 0; i < keys.key_count; i++) host::type_key(keys.keys[i]);  // a full buffer drops the key
}

// Esc: the frame that read it drew nothing and adds no picture.
void Recorder::on_close() {
  if (host::quit_requested()) interrupted();
  std::string error;
  if (flips_ >= options_.from && !trace_.write_frame(flips_, true, &error)) fail(error);
  finish();
}

// Each output is completed on its own: one whose place cannot take it is
// kept elsewhere (its line says where) and the others still land.
void Recorder::finish() {
  progress_.clear();
  if (!options_.png.empty() && !has_picture_)
    fail(options_.png + ": no frame was drawn, so there is no picture");
  if (!options_.gif.empty() && gif_.frames() == 0)
    fail(options_.gif + ": no frame was drawn, so there is no animation");
  if (!options_.video.empty() && video_.frames() == 0)
    fail(options_.video + ": no frame was drawn, so there is no video");
  bool ok = true;
  std::string error;
  auto report = [&](bool done) {
    if (done) return;
    std::fprintf(stderr, "egascene-replay: %s\n", error.c_str());
    ok = false;
  };
  report(trace_.commit(&error));
  if (!options_.png.empty()) {
    copy_last_picture();
    posix::PngPicture png{picture_.data(), shape_.width, shape_.height, shape_.per_unit_x, shape_.per_unit_y};
    report(posix::write_png(options_.png, png, &error));
  }
  if (!options_.gif.empty()) report(gif_.commit(&error));
  if (!options_.video.empty()) report(video_.commit(&error));
  std::exit(ok ? 0 : 1);
}

void Recorder::fail(const std::string &error) {
  progress_.clear();
  if (host::quit_requested()) interrupted();  // a write cut short by the stop signal
  abandon();
  std::fprintf(stderr, "egascene-replay: %s\n", error.c_str());
  std::exit(1);
}

void Recorder::interrupted() {
  progress_.clear();
  abandon();
  std::fputs("egascene-replay: interrupted\n", stderr);
  std::exit(130);
}

void Recorder::abandon() {
  trace_.abandon();
  gif_.abandon();
  video_.abandon();
}

}  // namespace replay
