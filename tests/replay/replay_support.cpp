/*
 * Starts the replay tool and decodes the pictures it wrote into plain arrays of palette indices,
 * so that tests can compare them byte for byte. PNG indices are read as stored, without conversion
 * to RGB, while GIF frames are laid one after another onto a shared canvas that is copied after
 * each. Both readers report a file they cannot use by throwing an error that starts with its path.
 */
#include "tests/replay/replay_support.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace replay_test {

harness::ProcessResult run_replay(const std::vector<std::string> &args, double timeout_seconds) {
  std::vector<std::string> argv{EGASCENE_REPLAY};
  argv.insert(argv.end(), args.begin(), args.end());
  return harness::run_process(argv, EGASCENE_BUILD_DIR, {}, timeout_seconds);
}

IndexedImage read_png(const std::string &path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error(path + ": cannot open");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  IndexedImage image;
  std::vector<png_bytep> rows;
  // libpng reports a fatal error by jumping back here, where setjmp then returns nonzero; the read
  // structures are freed before the throw.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + ": not a readable PNG");
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + ": not an indexed PNG");
  }
  png_set_packing(png);  // one index per byte
  // Must come after png_set_packing, so that the row layout counts one byte per pixel, as the row
  // pointers below assume.
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  for (int i = 0; i < entries; i++) {
    image.palette.insert(image.palette.end(), {palette[i].red, palette[i].green, palette[i].blue});
  }
  png_uint_32 px = 0, py = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &px, &py, &unit)) {
    image.per_unit_x = px;
    image.per_unit_y = py;
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  rows.resize(static_cast<std::size_t>(image.height));
  // The rows point into one continuous block, so pixel (x, y) is at y * width + x. Resizing pixels
  // after this would leave the pointers dangling.
  for (int y = 0; y < image.height; y++) rows[static_cast<std::size_t>(y)] = &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

GifAnimation read_gif(const std::string &path) {
  int code = 0;
  GifFileType *gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) throw std::runtime_error(path + ": " + GifErrorString(code));
  if (DGifSlurp(gif) != GIF_OK) {
    // The text is fetched before the close, which frees gif and its error code.
    std::string why = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    throw std::runtime_error(path + ": " + why);
  }
  GifAnimation a;
  a.width = gif->SWidth;
  a.height = gif->SHeight;
  a.palette_size = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  // The loop block comes before the first image, which giflib files it under.
  auto find_loop = [&a](const ExtensionBlock *blocks, int count) {
    for (int e = 0; e < count; e++) {
      const ExtensionBlock &b = blocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
        a.loops = true;
    }
  };
  // giflib keeps the blocks that follow the last image in this list, so both places are searched.
  find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0) find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height), 0);
  for (int i = 0; i < gif->ImageCount; i++) {
    const SavedImage &image = gif->SavedImages[i];
    const GifImageDesc &d = image.ImageDesc;
    // Checked before the copy, whose canvas index would otherwise run into another row or out of
    // the buffer.
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > a.width || d.Top + d.Height > a.height) {
      DGifCloseFile(gif, &code);
      throw std::runtime_error(path + ": a frame lies outside the screen");
    }
    for (int y = 0; y < d.Height; y++) {
      for (int x = 0; x < d.Width; x++) {
        canvas[static_cast<std::size_t>((d.Top + y) * a.width + d.Left + x)] = image.RasterBits[y * d.Width + x];
      }
    }
    // Pushes a copy; the canvas keeps its content, so a smaller next frame changes only its own
    // rectangle.
    a.frames.push_back(canvas);
    GraphicsControlBlock gcb{};
    // A frame without a control block gets -1, which keeps delays in step with frames.
    a.delays.push_back(DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK ? gcb.DelayTime : -1);
  }
  DGifCloseFile(gif, &code);
  return a;
}

// A final newline adds no empty line, but an empty line in the middle is kept: "a\nb\n" gives two
// lines, "a\n\nb" three, and empty text none.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string picture_hash(const std::vector<std::uint8_t> &pixels) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : pixels) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  // Sixteen zero-padded digits and the terminator. An empty picture gives the start value,
  // cbf29ce484222325.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace replay_test
