/*
 * Encodes palette pictures into a looping GIF, holding one picture back because its delay is known
 * only when a later one starts. open() writes the header, add_frame() either replaces the waiting
 * picture or writes it out first, and commit() writes the last one and closes. write_pending()
 * stores the part that differs from previous_, which mirrors what a viewer has on screen by then.
 * A giflib failure drops the output and leaves gif_ null, so add_frame() and commit() then report
 * that it is not open.
 */
#include "session/gif_writer.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ega_palette.h"

namespace replay {
namespace {

// The smallest rectangle holding every pixel that differs; a single pixel
// when nothing changed (a frame needs an image to carry its delay).
struct Rect {
  int left, top, width, height;
};

Rect changed_rect(const std::uint8_t *a, const std::uint8_t *b, int width, int height) {
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; y++) {
    const std::uint8_t *ra = a + y * width, *rb = b + y * width;
    // Skipping equal rows is also what lets the two scans below end: in a row that gets past here
    // each is sure to meet a differing pixel.
    if (std::memcmp(ra, rb, static_cast<std::size_t>(width)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x0 = 0, x1 = width - 1;
    while (ra[x0] == rb[x0]) x0++;
    while (ra[x1] == rb[x1]) x1--;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (bottom < 0) return {0, 0, 1, 1};
  // Both edges are inclusive, hence the + 1: differences at (3, 2) and (7, 5) give left 3, top 2,
  // width 5, height 4.
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// `code` comes by value, so callers read it from gif_ before abandon() frees that. Returning false
// lets them return the call itself.
bool GifWriter::fail(std::string *error, const char *what, int code) {
  *error = path_ + ": " + what + ": " + GifErrorString(code);
  abandon();
  return false;
}

namespace {

// A count short of `n` is how giflib learns that the write failed.
int write_to_stream(GifFileType *gif, const GifByteType *bytes, int n) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(n), static_cast<std::FILE *>(gif->UserData)));
}

}  // namespace

bool GifWriter::open(const std::string &path, int width, int height, std::string *error) {
  abandon();
  path_ = path;
  width_ = width;
  height_ = height;
  frames_ = 0;
  written_any_ = false;
  pending_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  previous_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (!file_.open(path, error)) return false;
  // giflib writes through the output's stream, so that what the place
  // cannot take is kept like any output's bytes.
  int code = 0;
  gif_ = EGifOpen(file_.stream(), write_to_stream, &code);
  if (!gif_) return fail(error, "cannot start the GIF", code);
  // Looping and delays are GIF89a extensions, so the version has to be chosen before the screen
  // descriptor sends out the header.
  EGifSetGifVersion(gif_, true);
  GifColorType colours[16];
  for (int i = 0; i < 16; i++) colours[i] = {ega::kPalette[i][0], ega::kPalette[i][1], ega::kPalette[i][2]};
  ColorMapObject *map = GifMakeMapObject(16, colours);
  if (!map) return fail(error, "cannot make the palette", D_GIF_ERR_NOT_ENOUGH_MEM);
  int status = EGifPutScreenDesc(gif_, width, height, 4, 0, map);
  // giflib keeps its own copy of the map, so this one is freed whatever the status.
  GifFreeMapObject(map);
  if (status != GIF_OK) return fail(error, "cannot write the screen", gif_->Error);
  // Loop for ever.
  static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof kApp, kApp) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK)
    return fail(error, "cannot write the loop", gif_->Error);
  return true;
}

bool GifWriter::add_frame(const std::uint8_t *pixels, std::string *error) {
  if (!gif_) {
    *error = path_ + ": not open";
    return false;
  }
  // A picture that comes too soon after the one waiting takes its place, so
  // that the last picture is always the run's.
  const long long start = start_of(frames_++);
  // At 70 frames a second the starts are 0, 1, 3, 4, 6: picture 1 replaces picture 0 but keeps its
  // start, then picture 2 has it written with a delay of 3. Writing must come before the copy
  // below, which overwrites pending_.
  if (frames_ > 1 && start - pending_start_ >= kMinDelayCentiseconds) {
    if (!write_pending(static_cast<int>(start - pending_start_), error)) return false;
    pending_start_ = start;
  }
  std::memcpy(pending_.data(), pixels, pending_.size());
  return true;
}

bool GifWriter::write_pending(int delay, std::string *error) {
  const std::uint8_t *pixels = pending_.data();
  // The first picture covers the whole screen, since nothing lies under it. Later ones can be
  // partial because the disposal mode leaves earlier pixels in place.
  Rect r = !written_any_ ? Rect{0, 0, width_, height_} : changed_rect(previous_.data(), pixels, width_, height_);
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = delay;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&gcb, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
      EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, nullptr) != GIF_OK)
    return fail(error, "cannot write a frame", gif_->Error);
  for (int y = r.top; y < r.top + r.height; y++) {
    // giflib takes a non-const row but does not change it.
    auto *row = const_cast<GifPixelType *>(pixels + y * width_ + r.left);
    if (EGifPutLine(gif_, row, r.width) != GIF_OK) return fail(error, "cannot write a frame", gif_->Error);
  }
  std::memcpy(previous_.data(), pixels, previous_.size());
  written_any_ = true;
  return true;
}

// The last delay is raised to the minimum where needed: a single picture at 70 frames a second
// would end at hundredth 1, so it gets 2. When write_pending() fails it has already abandoned the
// output.
bool GifWriter::commit(std::string *error) {
  if (!gif_) {
    *error = path_ + ": not open";
    return false;
  }
  // The last picture lasts until the run's end.
  if (frames_ > 0 &&
      !write_pending(static_cast<int>(std::max<long long>(start_of(frames_) - pending_start_, kMinDelayCentiseconds)),
                     error))
    return false;
  int code = 0;
  // Closing writes the trailer; the output is then completed.
  int status = EGifCloseFile(gif_, &code);
  // Cleared whatever the status, so that abandon() cannot close the same handle twice.
  gif_ = nullptr;
  if (status != GIF_OK) {
    file_.abandon();
    *error = path_ + ": cannot finish the GIF: " + GifErrorString(code);
    return false;
  }
  return file_.commit(error);
}

void GifWriter::abandon() {
  if (gif_) {
    int code = 0;
    // Closing still writes through the stream, so it comes before the file is abandoned. Its
    // result does not matter, as the output is dropped.
    EGifCloseFile(gif_, &code);
    gif_ = nullptr;
  }
  file_.abandon();
}

}  // namespace replay
