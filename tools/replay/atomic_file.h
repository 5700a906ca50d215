// An output file that appears whole or not at all: written under a
// temporary name beside its place and renamed there once complete.
#pragma once

#include <cstdio>
#include <string>

namespace replay {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;
  ~AtomicFile() { abandon(); }

  // Creates the temporary file; false (with the reason) when it cannot.
  bool open(const std::string &path, std::string *error);
  std::FILE *stream() const { return file_; }
  const std::string &temp_path() const { return temp_; }
  // Flushes, closes and renames into place; on failure removes the temporary.
  bool commit(std::string *error);
  // Closes and removes the temporary; nothing appears at the path.
  void abandon();
  bool is_open() const { return !temp_.empty(); }

 private:
  std::string path_, temp_;
  std::FILE *file_ = nullptr;
};

// True when a file can be created at `path`; tried with a probe file that
// is removed again. Says why not.
bool can_create(const std::string &path, std::string *error);

}  // namespace replay
