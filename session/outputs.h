// The outputs of one run, checked together before anything runs: each can
// be written, none is a directory, and no two of them are the same file.
#pragma once

#include <string>
#include <vector>

namespace replay {

struct NamedOutput {
  std::string option;  // "--trace", for messages
  std::string path;    // empty: not asked for
};

// A file the run reads: no output may be it.
struct NamedInput {
  std::string what;  // "--play", "the driver file", for messages
  std::string path;  // empty or missing: nothing read there
};

// `pictures_dir` (--pngs, or empty) is created when missing; it holds
// frame-NNNNN.png. Returns 0 when all is well, 1 when an output cannot be
// written, 2 when one is refused (a directory where a file is wanted, a file
// named twice, an output that is one of `inputs`, a link to nothing);
// `error` says which and why. Files are compared as files, however named.
// Nothing is touched before every refusal is ruled out.
int check_outputs(const std::vector<NamedOutput> &files, const std::string &pictures_dir,
                  const std::vector<NamedInput> &inputs, std::string *error);

// The driver file the program loads: the current folder's, or the one found
// beyond it (platform/posix/driver_search.h).
NamedInput driver_file_input();

// The name of frame k's picture in the pictures folder.
std::string picture_name(long long frame);

}  // namespace replay
