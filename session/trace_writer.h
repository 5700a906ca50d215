// The state trace as a run writes it: one line per frame with that frame's
// fills, through a safe output file. The replay tool and the live program
// write their traces with it, so that the same frames give the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/output_file.h"
#include "session/trace_line.h"

namespace replay {

class TraceWriter {
 public:
  TraceWriter();
  bool open(const std::string &path, std::string *error);
  bool is_open() const { return trace_ != nullptr; }
  // The descriptor the trace goes to; -1 when not open.
  int descriptor() const { return trace_ ? file_.descriptor() : -1; }
  // The lines so far to the file.
  bool flush() { return file_.flush(); }
  // A fill of the frame being drawn; kept only while the trace is open.
  void add_fill(const std::int16_t *pts, int n, int fill, int outline);
  // The line of `frame`, with the fills since the last line (forgotten then).
  bool write_frame(std::int64_t frame, bool quit, std::string *error);
  // The bytes written so far.
  std::int64_t size() const { return size_; }
  // The length `frame`'s line would have, its fills then forgotten, for a
  // run going again through frames already written.
  std::int64_t pass_frame(std::int64_t frame);
  // The lines after the first `bytes` taken back; false (with the reason)
  // where the output cannot take them back (a pipe, a terminal).
  bool truncate(std::int64_t bytes, std::string *error);
  bool commit(std::string *error);
  void abandon();

 private:
  posix::OutputFile file_;
  std::FILE *trace_ = nullptr;
  std::vector<FillRecord> fills_;
  std::string line_;
  std::int64_t size_ = 0;
};

}  // namespace replay
