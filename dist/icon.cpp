// egascene-icon: the program's icon, the square of its first picture (as
// `egascene-replay --frames 1 --aspect` writes it, square pixels) around the
// horizon and the two boxes, scaled to SIZE x SIZE by taking the nearest
// pixel, so that it keeps the program's own colours.
//   egascene-icon FIRST.png SIZE OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ega_palette.h"
#include "platform/posix/png_writer.h"

namespace {

// The square in the 640 x 480 picture: the boxes span x 337-582, y 272-375.
constexpr int kLeft = 324, kTop = 187, kSide = 272;

int fail(const std::string &message) {
  std::fprintf(stderr, "egascene-icon: %s\n", message.c_str());
  return 1;
}

// The palette index of an RGB pixel of the program's picture; -1 for a
// colour not in the palette.
int index_of(const png_byte *rgb) {
  for (int i = 0; i < 16; i++) {
    if (rgb[0] == ega::kPalette[i][0] && rgb[1] == ega::kPalette[i][1] && rgb[2] == ega::kPalette[i][2]) return i;
  }
  return -1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) return fail("usage: egascene-icon FIRST.png SIZE OUT.png");
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > kSide) return fail(std::string("SIZE must be 1 to 272, not ") + argv[2]);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) return fail(std::string(argv[1]) + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return fail(std::string(argv[1]) + ": " + image.message);
  if (image.width != 640 || image.height != 480) return fail(std::string(argv[1]) + ": not a 640 x 480 picture");

  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size);
  for (int v = 0; v < size; v++) {
    for (int u = 0; u < size; u++) {
      const int x = kLeft + (2 * u + 1) * kSide / (2 * size), y = kTop + (2 * v + 1) * kSide / (2 * size);
      const int index = index_of(&rgb[(static_cast<std::size_t>(y) * image.width + x) * 3]);
      if (index < 0) return fail(std::string(argv[1]) + ": a colour the program does not draw");
      icon[static_cast<std::size_t>(v) * size + u] = static_cast<std::uint8_t>(index);
    }
  }
  std::string error;
  if (!posix::write_png(argv[3], {icon.data(), size, size}, &error)) return fail(error);
  return 0;
}
