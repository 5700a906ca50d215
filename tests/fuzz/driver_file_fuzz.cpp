// Any bytes as a driver file. The reader must never read outside the text,
// and what it accepts must be a driver whose mode 1 is the two-page
// 640 x 350 16-colour mode, written back the same way it was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics/driver_file.h"

namespace {

void fail(const char *why) {
  std::fprintf(stderr, "accepted driver file: %s\n", why);
  std::abort();
}

// The one text that describes `d` in the format's own layout.
std::string written(const graph::driver_file::Driver &d) {
  std::string s = "EGASCENE GRAPHICS DRIVER\nformat 1\ndriver ";
  s += d.name;
  s += '\n';
  for (int i = 0; i < d.mode_count; i++) {
    const graph::driver_file::Mode &m = d.modes[i];
    s += "mode " + std::to_string(i) + ' ' + std::to_string(m.width) + ' ' + std::to_string(m.height) + ' ' +
         std::to_string(m.colours) + ' ' + std::to_string(m.pages) + '\n';
  }
  return s + "end\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The text on its own heap block, so that any read past its end is caught.
  char *text = static_cast<char *>(std::calloc(size ? size : 1, 1));
  if (size) std::memcpy(text, data, size);
  graph::driver_file::Driver d;
  std::memset(&d, 0xA5, sizeof d);
  bool ok = graph::driver_file::parse(text, static_cast<uint32_t>(size), "EGAVGA", &d);
  std::free(text);
  if (!ok) return 0;

  if (size > graph::driver_file::kMaxBytes) fail("larger than the largest loadable file");
  if (std::strcmp(d.name, "EGAVGA") != 0) fail("another driver's name");
  if (d.mode_count < 2 || d.mode_count > graph::driver_file::kMaxModes) fail("mode count out of range");
  const graph::driver_file::Mode &m1 = d.modes[1];
  if (m1.width != 640 || m1.height != 350 || m1.colours != 16 || m1.pages != 2) fail("mode 1 is not 640 x 350 x 16, 2 pages");
  for (int i = 0; i < d.mode_count; i++) {
    const graph::driver_file::Mode &m = d.modes[i];
    if (m.width < 1 || m.height < 1 || m.pages < 1 || m.colours < 2) fail("a mode without pixels, colours or pages");
  }

  // Written back, it reads as the same driver; without the "\r"s the input
  // may hold, it is the same text.
  std::string again = written(d);
  graph::driver_file::Driver d2;
  std::memset(&d2, 0x5A, sizeof d2);
  if (!graph::driver_file::parse(again.data(), static_cast<uint32_t>(again.size()), "EGAVGA", &d2)) fail("its own text is rejected");
  if (d2.mode_count != d.mode_count || std::memcmp(d2.modes, d.modes, sizeof(d.modes[0]) * d.mode_count) != 0)
    fail("its own text reads differently");
  std::string plain;
  for (size_t i = 0; i < size; i++)
    if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')) plain += static_cast<char>(data[i]);
  if (plain != again) fail("two texts for one driver");
  return 0;
}
