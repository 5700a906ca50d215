// Compares two pictures of the screen by what they show: each pixel is read
// as RGB and taken as the nearest of the 16 colours, so the emulator's own
// screenshot (its palette, its PNG layout) compares with the replay's.
//   picture_diff A.png B.png   exit 0: the same; 1: different; 2: unreadable
//   picture_diff --size A.png  prints WIDTHxHEIGHT
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ega_palette.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colours;  // palette index of each pixel
};

int nearest_colour(const png_byte *rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; i++) {
    long d = 0;
    for (int c = 0; c < 3; c++) {
      long e = static_cast<long>(rgb[c]) - ega::kPalette[i][c];
      d += e * e;
    }
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

bool read_picture(const char *path, Picture *out) {
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_stdio(&image, f) != 0;
  std::vector<png_byte> rgb;
  if (ok) {
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  std::fclose(f);
  if (!ok) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->colours.resize(static_cast<std::size_t>(out->width) * out->height);
  for (std::size_t i = 0; i < out->colours.size(); i++)
    out->colours[i] = static_cast<std::uint8_t>(nearest_colour(&rgb[3 * i]));
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--size") {
    Picture a;
    if (!read_picture(argv[2], &a)) return 2;
    std::printf("%dx%d\n", a.width, a.height);
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: picture_diff A.png B.png\n", stderr);
    return 2;
  }
  Picture a, b;
  for (int i = 1; i <= 2; i++) {
    if (!read_picture(argv[i], i == 1 ? &a : &b)) {
      std::fprintf(stderr, "picture_diff: %s: not a readable PNG\n", argv[i]);
      return 2;
    }
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  long differing = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < a.height; y++) {
    for (int x = 0; x < a.width; x++) {
      std::size_t i = static_cast<std::size_t>(y) * a.width + x;
      if (a.colours[i] == b.colours[i]) continue;
      if (differing++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  if (differing == 0) {
    std::printf("same picture, %dx%d\n", a.width, a.height);
    return 0;
  }
  std::size_t i = static_cast<std::size_t>(first_y) * a.width + first_x;
  std::printf("%ld pixels differ; the first at (%d, %d): colour %d and %d\n", differing, first_x,
              first_y, a.colours[i], b.colours[i]);
  return 1;
}
