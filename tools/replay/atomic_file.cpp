/*
 * Collects output in a ".part" file that commit renames over the target. A non-empty temp_ marks a
 * pending file, so commit, abandon and a failed open all clear it.
 */
#include "tools/replay/atomic_file.h"

#include <cerrno>
#include <cstring>

namespace replay {

bool AtomicFile::open(const std::string &path, std::string *error) {
  abandon();
  path_ = path;
  temp_ = path + ".part";
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) {
    *error = path + ": " + std::strerror(errno);
    temp_.clear();
    return false;
  }
  return true;
}

bool AtomicFile::commit(std::string *error) {
  bool ok = true;
  // Keeps the first error's errno, which the later fclose or remove could overwrite.
  int saved = 0;
  if (file_) {
    ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok) saved = errno;
    if (std::fclose(file_) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    file_ = nullptr;
  }
  if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    std::remove(temp_.c_str());
    *error = path_ + ": " + (saved ? std::strerror(saved) : "write failed");
  }
  temp_.clear();
  return ok;
}

void AtomicFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  // After a commit temp_ is empty, so the destructor's call removes nothing.
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

bool can_create(const std::string &path, std::string *error) {
  AtomicFile probe;
  if (!probe.open(path, error)) return false;
  probe.abandon();
  return true;
}

}  // namespace replay
