#include "session/live_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/display.h"
#include "platform/posix/output_file.h"
#include "session/outputs.h"

namespace session {

int LiveSession::prepare(const Setup &setup, std::string *error) {
  setup_ = setup;
  // Before the first probe beside an output, and before any display installs
  // its own handlers, which chain to these.
  if (!setup.record.path.empty() || !setup.trace.path.empty()) posix::remove_unfinished_outputs_on_signals();
  if (!setup.play.path.empty()) {
    if (int status = replay::load_key_script_file(setup.play.path, &script_, error)) return status;
    play(script_.text, script_.frames, setup.then_quit);
    if (setup.seek >= 0) seek_at_start(std::min(setup.seek, script_.frames));
  }
  if (int status = replay::check_outputs({{setup.record.from, setup.record.path}, {setup.trace.from, setup.trace.path}},
                                         "", {{setup.play.from, setup.play.path}, replay::driver_file_input()}, error))
    return status;
  if (!setup.record.path.empty()) {
    log_ = std::make_unique<KeyLog>();
    record(log_.get());
  }
  if (!keep_history()) std::fputs("egascene: no history of the run (moves back): out of memory\n", stderr);
  active_ = true;
  return 0;
}

void LiveSession::on_fill(const std::int16_t *pts, int n, int fill, int outline) { trace_.add_fill(pts, n, fill, outline); }

bool LiveSession::may_draw_on(int picture_descriptor, std::string *refusal) const {
  const std::string &path = setup_.trace.path;
  if (path.empty() || picture_descriptor < 0 || !isatty(picture_descriptor)) return true;
  bool same = false;
  if (path == "-") {
    same = posix::same_terminal(STDOUT_FILENO, picture_descriptor);
  } else {
    // Only a terminal device is opened to be compared: nothing else is one,
    // and opening a pipe could wait for its reader.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;  // the trace's own open says why at the first frame
    same = posix::same_terminal(fd, picture_descriptor);
    ::close(fd);
  }
  if (same) *refusal = setup_.trace.from + " " + path + ": the terminal shows the picture there; no trace written (name a file)";
  return !same;
}

// At the flip that starts frame k, frame k - 1 is complete. The trace opens
// with the first frame, so that a run that never starts leaves no file.
// A frame of the history run again has its line already: only its length
// is counted, for a branch to cut the trace there.
void LiveSession::on_show(int page, bool flip) {
  // Once: a move back through the history shows the first frame again.
  if (flip && log_ && graph::flips() == 1 && !recording_.is_open()) {
    std::string error;
    recording_written_ = 0;
    if (!recording_.open(setup_.record.path, &error)) recording_.abandon();
  }
  if (flip && !setup_.trace.path.empty() && trace_error_.empty() && graph::flips() <= frontier()) {
    trace_at_ += trace_.pass_frame(graph::flips() - 1);
  } else if (flip && !setup_.trace.path.empty() && trace_error_.empty()) {
    std::string error;
    const std::int64_t done = graph::flips() - 1;
    if (done == 0 && !trace_.open(setup_.trace.path, &error)) trace_failed(error);
    if (trace_error_.empty() && !trace_.write_frame(done, false, &error)) trace_failed(error);
    trace_at_ = trace_.size();
  }
  if (flip && std::chrono::steady_clock::now() - flushed_ >= std::chrono::seconds(1)) flush();
  KeySession::on_show(page, flip);
}

// The recording's new keys and the trace's lines to their files. A failed
// write leaves the recording to be written whole from memory at the end.
void LiveSession::flush() {
  flushed_ = std::chrono::steady_clock::now();
  if (trace_.is_open()) trace_.flush();
  if (!recording_.is_open()) return;
  const std::string_view text = log_->text();
  const std::size_t n = text.size() - recording_written_;
  if (std::fwrite(text.data() + recording_written_, 1, n, recording_.stream()) != n || !recording_.flush()) {
    recording_.abandon();
    return;
  }
  recording_written_ = text.size();
}

// The trace cut after the frame shown; the recording written again from its
// start at the next flush (or from memory at the end, where it cannot be cut).
void LiveSession::branched() {
  std::string error;
  if (!setup_.trace.path.empty() && trace_error_.empty() && !trace_.truncate(trace_at_, &error)) trace_failed(error);
  if (recording_.is_open()) {
    if (recording_.truncate(0, &error)) {
      recording_written_ = 0;
    } else {
      recording_.abandon();
    }
  }
}

void LiveSession::trace_failed(const std::string &error) {
  trace_error_ = error;
  trace_.abandon();
}

void LiveSession::on_close() {
  KeySession::on_close();
  std::string error;
  bool ok = true;
  if (!setup_.trace.path.empty()) {
    if (trace_error_.empty() && quit_by_program() && !trace_.write_frame(last_frame(), true, &error))
      trace_failed(error);
    if (trace_error_.empty() && !trace_.commit(&error)) trace_failed(error);
    if (!trace_error_.empty()) {
      std::fprintf(stderr, "egascene: %s\n", trace_error_.c_str());
      ok = false;
    }
  }
  if (log_ && !write_recording(&error)) {
    std::fprintf(stderr, "egascene: %s\n", error.c_str());
    ok = false;
  }
  if (!ok) std::exit(1);
}

bool LiveSession::write_recording(std::string *error) {
  const std::string_view body = log_->finish(last_frame());
  if (log_->stopped())
    std::fprintf(stderr, "egascene: %s: the recording stops at frame %lld: %s\n", setup_.record.path.c_str(),
                 static_cast<long long>(log_->frames()), log_->why_stopped());
  const std::string head = first_line(host::detected_name(), setup_.fps, log_->frames());
  // Rewritten from its start: the first line, known only now, comes first.
  posix::OutputFile &file = recording_;
  if (!file.is_open() || !file.truncate(0, error)) {
    file.abandon();
    if (!file.open(setup_.record.path, error)) return false;
  }
  if (std::fwrite(head.data(), 1, head.size(), file.stream()) != head.size() ||
      std::fwrite(body.data(), 1, body.size(), file.stream()) != body.size()) {
    *error = file.shown() + ": " + std::strerror(errno);
    file.abandon();
    return false;
  }
  return file.commit(error);
}

}  // namespace session
