// The driver file through POSIX calls.
#include "platform/driver_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int driver_io::open(const char *directory, const char *name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // Non-blocking, so that a FIFO in its place cannot stall the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat st {};
  int result = fd;
  if (::fstat(fd, &st) != 0) {
    result = kFailed;
  } else if (!S_ISREG(st.st_mode)) {
    result = kNoFile;
  }
  if (result < 0) ::close(fd);
  return result;
}

int32_t driver_io::read(int handle, char *buffer, uint32_t count) {
  ssize_t n;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);  // a stop signal during the start is answered later
  return static_cast<int32_t>(n);
}

void driver_io::close(int handle) { ::close(handle); }
