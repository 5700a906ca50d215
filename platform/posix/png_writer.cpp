/*
 * Encodes a picture of palette indices as a 4-bit indexed PNG and puts it at a path through an
 * OutputFile. Both public functions share one routine that opens, encodes and commits in that
 * order and hands back an errno code beside the message. The numbered save reads that code to tell
 * a name taken meanwhile, which moves it to the next number, from a failure that ends the search.
 */
#include "platform/posix/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ega_palette.h"
#include "platform/posix/output_file.h"

namespace posix {
namespace {

bool encode(std::FILE *file, const PngPicture &pic) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Built before setjmp: libpng reports errors by longjmp, and a jump past a vector constructed
  // later would skip its destructor. The jump lands just below, where png and info are both freed.
  std::vector<png_bytep> rows(static_cast<std::size_t>(pic.height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height),
               4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; i++) {
    palette[i] = png_color{ega::kPalette[i][0], ega::kPalette[i][1], ega::kPalette[i][2]};
  }
  png_set_PLTE(png, info, palette, 16);
  png_set_pHYs(png, info, static_cast<png_uint_32>(pic.per_unit_x),
               static_cast<png_uint_32>(pic.per_unit_y), PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_set_packing(png);  // one index per byte in, two per byte in the file
  for (int y = 0; y < pic.height; y++) {
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(pic.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width));
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

namespace {

bool write_png_file(const std::string &path, const PngPicture &picture, OutputFile::Existing existing,
                    std::string *error, int *code) {
  OutputFile file;
  std::string why;
  *code = 0;
  if (!file.open(path, &why, existing)) {
    *code = file.last_error();
    if (error) *error = why;
    return false;
  }
  // Cleared so that a code left by an earlier call is not taken for the reason; zero afterwards
  // selects the general message.
  errno = 0;
  if (!encode(file.stream(), picture)) {
    *code = errno;
    // The code is read first, since closing and removing the temporary may change errno.
    file.abandon();
    if (error) *error = path + ": " + (*code ? std::strerror(*code) : "cannot write the picture");
    return false;
  }
  if (!file.commit(&why)) {
    *code = file.last_error();
    if (error) *error = why;
    return false;
  }
  return true;
}

}  // namespace

bool write_png(const std::string &path, const PngPicture &picture, std::string *error) {
  int code;
  return write_png_file(path, picture, OutputFile::Existing::replace, error, &code);
}

bool save_numbered_png(const std::string &dir, const std::string &prefix, const PngPicture &picture,
                       std::string *path, std::string *error) {
  for (int n = 1; n <= 9999; n++) {
    char number[8];
    std::snprintf(number, sizeof number, "-%04d", n);
    std::string name = prefix + number + ".png";
    std::string candidate = dir.empty() ? name : dir + "/" + name;
    struct stat st {};
    // lstat, not stat, so that a link to nothing also counts as taken. Its other errors, a missing
    // folder say, fall through to the write attempt below.
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    int code;
    *path = candidate;
    if (write_png_file(candidate, picture, OutputFile::Existing::keep, error, &code)) return true;
    if (code != EEXIST) return false;  // taken meanwhile: the next number
  }
  path->clear();
  if (error) *error = "no free name from " + prefix + "-0001.png to " + prefix + "-9999.png";
  return false;
}

}  // namespace posix
