/*
 * Replays a named scenario through the replay program and reduces it to one hash per frame plus
 * the last trace line. That result can be written as golden text and read back, so format and
 * parse must agree on the line layout. Both replay and parse report bad results by throwing
 * std::runtime_error.
 */
#include "tests/golden/golden_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/replay/replay_support.h"

namespace golden {

namespace fs = std::filesystem;

namespace {

// Joined by literal concatenation, so the macro must expand to a quoted string.
const std::string kDir = EGASCENE_SOURCE_DIR "/tests/golden";

}  // namespace

std::vector<std::string> scenario_names() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(kDir)) {
    if (entry.path().extension() == ".scenario") names.push_back(entry.path().stem());
  }
  // Directory iteration has no specified order; sorting keeps the list stable between runs.
  std::sort(names.begin(), names.end());
  return names;
}

std::string scenario_path(const std::string &name) { return kDir + "/" + name + ".scenario"; }
std::string golden_path(const std::string &name) { return kDir + "/" + name + ".golden"; }

Run replay(const std::string &name) {
  // Owns the trace and pictures, so it must outlive the reads below.
  harness::TempDir dir;
  harness::ProcessResult r = replay_test::run_replay(
      {"--keys-file", scenario_path(name), "--trace", dir.file("trace.jsonl"), "--pngs", dir.file("frames")}, 300);
  if (r.status != 0) throw std::runtime_error(name + ": egascene-replay failed: " + r.err);
  Run run;
  // Frame files are numbered from 1 without gaps; the first absent number ends the run.
  for (int k = 1;; k++) {
    char file[32];
    std::snprintf(file, sizeof file, "/frame-%05d.png", k);
    const std::string path = dir.file("frames") + file;
    if (!fs::exists(path)) break;
    run.hashes.push_back(replay_test::picture_hash(replay_test::read_png(path).pixels));
  }
  std::vector<std::string> lines = replay_test::lines_of(harness::read_file(dir.file("trace.jsonl")));
  // Guards the call to back(), which needs at least one line.
  if (lines.empty()) throw std::runtime_error(name + ": empty trace");
  run.last_line = lines.back();
  return run;
}

std::string format(const std::string &name, const Run &run) {
  std::ostringstream out;
  out << "# Golden run of " << name << ".scenario: the 64-bit FNV-1a hash of each frame's picture\n"
      << "# (its palette indices, row by row) and the last trace line.\n"
      << "# Regenerate after a deliberate change of output: tests/golden/regenerate\n";
  for (std::size_t k = 0; k < run.hashes.size(); k++) {
    char number[24];
    // Five digits with leading zeros, the width parse expects.
    std::snprintf(number, sizeof number, "%05zu", k + 1);
    out << "picture " << number << ' ' << run.hashes[k] << '\n';
  }
  out << "last " << run.last_line << '\n';
  return out.str();
}

Run parse(const std::string &text) {
  Run run;
  bool has_last = false;
  for (const std::string &line : replay_test::lines_of(text)) {
    if (line.empty() || line[0] == '#') continue;
    // A picture line is exactly 30 characters: the word and its space, five digits, a space and 16
    // hash characters. The hash therefore starts at offset 14.
    if (line.rfind("picture ", 0) == 0 && line.size() == 8 + 5 + 1 + 16) {
      // Numbers must run 1, 2, 3 in step with the hashes stored so far, so a missing or repeated
      // frame is refused.
      if (std::stoul(line.substr(8, 5)) != run.hashes.size() + 1) throw std::runtime_error("frames out of order: " + line);
      run.hashes.push_back(line.substr(14));
    } else if (line.rfind("last ", 0) == 0 && !has_last) {
      run.last_line = line.substr(5);
      has_last = true;
    } else {
      // A second last line also ends up here.
      throw std::runtime_error("not a golden line: " + line);
    }
  }
  // format writes this line at the end, so its absence exposes a truncated file.
  if (!has_last) throw std::runtime_error("no last trace line");
  return run;
}

}  // namespace golden
