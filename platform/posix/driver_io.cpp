// The driver file through POSIX calls, and the search beyond the current
// folder that the start-ups ask for.
#include "platform/graphics/driver_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/posix/driver_search.h"

namespace {

const char *g_program = nullptr;  // set: the search goes beyond the current folder

std::string joined(const std::string &directory, const char *name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// Nothing at all by that name, not even a dangling link: the one case in
// which the search goes on to the next folder.
bool absent(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int open_path(const std::string &path) {
  // Non-blocking, so that a FIFO in its place cannot stall the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return graph::driver_io::kNoFile;
  struct stat st {};
  int result = fd;
  if (::fstat(fd, &st) != 0) {
    result = graph::driver_io::kFailed;
  } else if (!S_ISREG(st.st_mode)) {
    result = graph::driver_io::kNoFile;
  }
  if (result < 0) ::close(fd);
  return result;
}

std::string current_folder() {
  std::error_code error;
  std::string path = std::filesystem::current_path(error).string();
  return error ? std::string(".") : path;
}

// The first of the folders beyond the current one that holds anything by
// `name`: its path; "" when none does.
std::string present_beyond_current(const char *name) {
  for (const std::string &folder : posix::driver_search::folders_beyond_current()) {
    const std::string path = joined(folder, name);
    if (!absent(path)) return path;
  }
  return "";
}

// The current folder held nothing by `name` and neither did any other: the
// line saying where it was looked for.
void say_where_looked(const char *name) {
  const std::vector<std::string> folders = posix::driver_search::folders_beyond_current();
  std::string where = current_folder() + " (the current folder)";
  const char *roles[] = {" (the program's folder)", " (its data folder)"};
  for (std::size_t i = 0; i < folders.size(); i++) where += (i + 1 < folders.size() ? ", " : " or ") + folders[i] + roles[i];
  std::fprintf(stderr, "%s: %s is in none of %s\n", g_program, name, where.c_str());
}

}  // namespace

void posix::driver_search::look_beyond_current_folder(const char *program) { g_program = program; }

std::vector<std::string> posix::driver_search::folders_beyond_current() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder.string(), (folder / EGASCENE_DATA_FROM_PROGRAM).lexically_normal().string()};
}

std::string posix::driver_search::path_read(const char *name) {
  if (!g_program || !absent(name)) return name;
  const std::string path = present_beyond_current(name);
  return path.empty() ? name : path;
}

int graph::driver_io::open(const char *directory, const char *name) {
  std::string path = joined(directory, name);
  if (g_program && directory[0] == 0 && absent(path)) {
    path = present_beyond_current(name);
    if (path.empty()) {
      say_where_looked(name);
      return kNoFile;
    }
  }
  return open_path(path);
}

int32_t graph::driver_io::read(int handle, char *buffer, uint32_t count) {
  ssize_t n;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);  // a stop signal during the start is answered later
  return static_cast<int32_t>(n);
}

void graph::driver_io::close(int handle) { ::close(handle); }
