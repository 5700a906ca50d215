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

// `pictures_dir` (--pngs, or empty) is created when missing; it holds
// frame-NNNNN.png. Returns 0 when all is well, 1 when an output cannot be
// written, 2 when one is refused (a directory where a file is wanted, a file
// named twice, a link to nothing); `error` says which and why.
int check_outputs(const std::vector<NamedOutput> &files, const std::string &pictures_dir, std::string *error);

// The name of frame k's picture in the pictures folder.
std::string picture_name(long long frame);

}  // namespace replay
