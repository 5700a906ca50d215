// The driver file through DOS calls. The program asks for the current
// directory, the only one looked in.
#include "platform/graphics/driver_io.h"

#include "platform/dos/bios.h"

int graph::driver_io::open(const char *, const char *name) {
  int handle = dos::bios::dos_open_read(name);
  if (handle < 0) return kNoFile;
  if (dos::bios::dos_is_device((uint16_t)handle)) {  // NUL, CON and the like
    dos::bios::dos_close((uint16_t)handle);
    return kNoFile;
  }
  return handle;
}

int32_t graph::driver_io::read(int handle, char *buffer, uint32_t count) {
  return dos::bios::dos_read((uint16_t)handle, buffer, (uint16_t)(count < 0xFFFF ? count : 0xFFFF));
}

void graph::driver_io::close(int handle) { dos::bios::dos_close((uint16_t)handle); }
