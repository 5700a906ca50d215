/*
 * Collects a frame's fills, turns them with the world state into one line and sends that line to
 * the output file. A non-null trace_ is what makes the writer active: without it fills are dropped
 * and frames pass as successes. size_ counts the bytes of the whole lines fwrite accepted;
 * truncate compares against it and sets it back.
 */
#include "session/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace replay {

TraceWriter::TraceWriter() {
  fills_.reserve(64);
  line_.reserve(16384);
}

bool TraceWriter::open(const std::string &path, std::string *error) {
  if (!file_.open(path, error)) return false;
  trace_ = file_.stream();
  return true;
}

void TraceWriter::add_fill(const std::int16_t *pts, int n, int fill, int outline) {
  if (!trace_) return;
  FillRecord f{};
  f.points = n < graph::raster::kMaxPoints ? n : graph::raster::kMaxPoints;
  std::memcpy(f.pts, pts, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(f.points));
  f.fill = fill;
  f.outline = outline;
  fills_.push_back(f);
}

bool TraceWriter::write_frame(std::int64_t frame, bool quit, std::string *error) {
  if (!trace_) return true;
  line_.clear();
  append_trace_line(line_, frame, fills_, quit);
  line_ += '\n';
  fills_.clear();
  if (std::fwrite(line_.data(), 1, line_.size(), trace_) != line_.size()) {
    *error = file_.shown() + ": " + std::strerror(errno);
    return false;
  }
  size_ += static_cast<std::int64_t>(line_.size());
  return true;
}

std::int64_t TraceWriter::pass_frame(std::int64_t frame) {
  if (!trace_) return 0;
  line_.clear();
  append_trace_line(line_, frame, fills_, false);
  fills_.clear();
  // The extra byte is the newline that write_frame adds to its line.
  return static_cast<std::int64_t>(line_.size()) + 1;
}

bool TraceWriter::truncate(std::int64_t bytes, std::string *error) {
  if (!trace_ || bytes >= size_) return true;
  std::string why;
  if (!file_.truncate(static_cast<std::uint64_t>(bytes), &why)) {
    *error = file_.shown() + ": the frames after a branch cannot be taken back here; the trace stops";
    return false;
  }
  size_ = bytes;
  return true;
}

bool TraceWriter::commit(std::string *error) {
  if (!file_.is_open()) return true;
  // Cleared before the file is finished, so later fills and frames are ignored, whatever the
  // commit returns.
  trace_ = nullptr;
  return file_.commit(error);
}

void TraceWriter::abandon() {
  trace_ = nullptr;
  file_.abandon();
}

}  // namespace replay
