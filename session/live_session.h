// A live run's files on a POSIX system: the key script to play, the
// recording of the keys and the state trace. Everything is checked before
// the display opens. Both are written as the run goes, into temporaries
// beside their places, flushed at least once a second and whenever the
// study tools hold a frame: the trace frame by frame as egascene-replay
// writes it, the recording's keys as they come (kept in memory as well);
// when the run ends (Esc, the window closed, a stop signal) the recording
// gets its first line and both are moved into place. What a place cannot
// take is kept elsewhere, and said where (posix::OutputFile). Keeps the
// run's history: after a branch both hold the final timeline only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/posix/output_file.h"
#include "session/script_file.h"
#include "session/trace_writer.h"
#include "session/key_log.h"
#include "session/key_session.h"

namespace session {

struct Setup {
  struct File {
    std::string path;  // empty: not asked for
    std::string from;  // where it was asked for, for messages: "--record", "EGASCENE_RECORD"
  };
  File record, trace, play;
  bool then_quit = false;  // with play: the run ends with the script
  int fps = 0;             // the pace at the start, for the recording's first line
  std::int64_t seek = -1;  // with play: the run starts held at this frame
};

class LiveSession : public KeySession {
 public:
  // Reads and checks the script and checks the outputs: 0, or the exit
  // status with one line in *error (2: the script does not parse, an output
  // is refused; 1: one cannot be written). Keeps the run's history (without
  // one, saying so, where the memory for it cannot be had).
  int prepare(const Setup &setup, std::string *error);
  bool active() const { return active_; }
  // False, with the reason, when the trace would go to the terminal that
  // `picture_descriptor` draws the picture on, and tear it.
  bool may_draw_on(int picture_descriptor, std::string *refusal) const;

  void on_fill(const std::int16_t *pts, int n, int fill, int outline) override;
  void on_show(int page, bool flip) override;
  void on_hold() override { flush(); }
  // Completes the files; on failure says why on standard error and ends the
  // program with status 1.
  void on_close() override;

 protected:
  std::int64_t snapshot_mark() const override { return trace_.size(); }
  void resumed_at(std::int64_t mark) override { trace_at_ = mark; }
  void branched() override;

 private:
  void trace_failed(const std::string &error);
  bool write_recording(std::string *error);
  void flush();

  Setup setup_;
  bool active_ = false;
  replay::KeyScript script_;
  std::unique_ptr<KeyLog> log_;
  replay::TraceWriter trace_;
  std::string trace_error_;  // a trace write failed: the trace stops, the run goes on
  // The recording as the run goes; when it cannot be written so, it is
  // written from memory at the end.
  posix::OutputFile recording_;
  std::size_t recording_written_ = 0;  // bytes of the log's text in it
  std::chrono::steady_clock::time_point flushed_{};
  std::int64_t trace_at_ = 0;  // the trace's length through the frame shown
};

}  // namespace session
