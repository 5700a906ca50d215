// A live run's files on a POSIX system: the key script to play, the
// recording of the keys and the state trace. Everything is checked before
// the display opens; the trace is written frame by frame as egascene-replay
// writes it, the recording kept in memory and written when the run ends
// (Esc, the window closed, a stop signal), whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
};

class LiveSession : public KeySession {
 public:
  // Reads and checks the script and checks the outputs: 0, or the exit
  // status with one line in *error (2: the script does not parse, an output
  // is refused; 1: one cannot be written).
  int prepare(const Setup &setup, std::string *error);
  bool active() const { return active_; }

  void on_fill(const std::int16_t *pts, int n, int fill, int outline) override;
  void on_show(int page, bool flip) override;
  // Completes the files; on failure says why on standard error and ends the
  // program with status 1.
  void on_close() override;

 private:
  void trace_failed(const std::string &error);
  bool write_recording(std::string *error);

  Setup setup_;
  bool active_ = false;
  replay::KeyScript script_;
  std::unique_ptr<KeyLog> log_;
  replay::TraceWriter trace_;
  std::string trace_error_;  // a trace write failed: the trace stops, the run goes on
};

}  // namespace session
