// Reading the driver file: the little the graphics services need of a file
// system, one implementation per build (POSIX, DOS).
#pragma once

#include <stdint.h>

namespace graph::driver_io {

// What open gives instead of a handle.
constexpr int kNoFile = -1;  // nothing to read: missing, a directory, a device or FIFO, unreadable
constexpr int kFailed = -2;  // there, but it cannot be examined

// Opens file `name` in `directory` ("" is the current one) for reading: a
// handle >= 0, or kNoFile or kFailed.
int open(const char *directory, const char *name);
// Up to `count` bytes: the number read, 0 at the end, negative on an error.
int32_t read(int handle, char *buffer, uint32_t count);
void close(int handle);

}  // namespace graph::driver_io
