// A copy of a built program alone in a folder of its own, with no driver
// file beside it and no data folder: it finds one only in the folder it is
// started in, where the built program finds the build's beside itself.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class LoneProgram {
 public:
  explicit LoneProgram(const std::string &binary) {
    std::string pattern = (std::filesystem::temp_directory_path() / "egascene-lone-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    std::filesystem::create_directory(root_ / "bin");
    std::filesystem::permissions(root_, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);  // for a test run as another user
    name_ = std::filesystem::path(binary).filename().string();
    path_ = (root_ / "bin" / name_).string();
    std::filesystem::copy_file(binary, path_);
  }
  ~LoneProgram() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  LoneProgram(const LoneProgram &) = delete;
  LoneProgram &operator=(const LoneProgram &) = delete;

  const std::string &path() const { return path_; }
  // Where it looks after the current folder, in order; the data folder is
  // not made.
  std::filesystem::path folder() const { return root_ / "bin"; }
  std::filesystem::path data_folder() const { return (folder() / EGASCENE_DATA_FROM_PROGRAM).lexically_normal(); }

  // What the program says on standard error when no folder holds a driver
  // file, started in `cwd`.
  std::string none_found_line(const std::string &cwd) const {
    return name_ + ": EGAVGA.BGI is in none of " + std::filesystem::canonical(cwd).string() +
           " (the current folder), " + folder().string() + " (the program's folder) or " + data_folder().string() +
           " (its data folder)\n";
  }

 private:
  std::filesystem::path root_;
  std::string name_, path_;
};
