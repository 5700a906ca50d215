/*
 * Checks the text of a graphics driver file and extracts its table of modes. A Reader moves
 * through the text once, each match advancing it, and the first mismatch makes the parse fail. The
 * first-line test is shared with starts_as_driver, so a caller can tell a foreign file from an
 * oversized one before parsing.
 */
#include "platform/graphics/driver_file.h"

#include "platform/graphics/page_size.h"

namespace graph::driver_file {
namespace {

struct Reader {
  const char *at;
  const char *end;

  // Consumes `word` exactly.
  bool literal(const char *word) {
    // Matching on a copy leaves the position unmoved on failure, so after the last mode line "end"
    // is tried from the same place.
    const char *p = at;
    for (; *word; word++, p++) {
      if (p == end || *p != *word) return false;
    }
    at = p;
    return true;
  }
  // A decimal number without sign or leading zero, at most `max`.
  bool number(int32_t max, int32_t *value) {
    int32_t v = 0;
    const char *start = at;
    while (at != end && *at >= '0' && *at <= '9') {
      // A sixth digit is refused before it is added, so v stays at most 99999 and cannot overflow.
      if (at - start == 5) return false;
      v = v * 10 + (*at - '0');
      at++;
    }
    if (at == start || (*start == '0' && at - start > 1) || v > max) return false;
    *value = v;
    return true;
  }
  bool line_end() {
    if (at != end && *at == '\r') at++;
    return literal("\n");
  }
};

bool valid_colours(int32_t c) { return c == 2 || c == 4 || c == 16 || c == 256; }

bool first_line(Reader &in) { return in.literal("EGASCENE GRAPHICS DRIVER") && in.line_end(); }

}  // namespace

bool starts_as_driver(const char *text, uint32_t length) {
  Reader in{text, text + length};
  return first_line(in);
}

bool parse(const char *text, uint32_t length, const char *name, Driver *out) {
  if (length > kMaxBytes) return false;
  Reader in{text, text + length};
  if (!first_line(in)) return false;
  if (!in.literal("format 1") || !in.line_end()) return false;
  if (!in.literal("driver ") || !in.literal(name) || !in.line_end()) return false;

  int n = 0;
  for (; name[n] && n < 8; n++) out->name[n] = name[n];
  out->name[n] = 0;
  // From here a false return can leave a partly filled table.
  out->mode_count = 0;
  while (in.literal("mode ")) {
    int32_t index, w, h, colours, pages;
    if (out->mode_count == kMaxModes) return false;
    // Indices must run 0, 1, 2 without gaps, so each equals its array slot.
    if (!in.number(kMaxModes - 1, &index) || index != out->mode_count) return false;
    if (!in.literal(" ") || !in.number(1024, &w) || !in.literal(" ") || !in.number(768, &h) ||
        !in.literal(" ") || !in.number(256, &colours) || !in.literal(" ") ||
        !in.number(8, &pages) || !in.line_end())
      return false;
    if (w == 0 || h == 0 || pages == 0 || !valid_colours(colours)) return false;
    out->modes[out->mode_count++] = Mode{(int16_t)w, (int16_t)h, (int16_t)colours, (int16_t)pages};
  }
  if (!in.literal("end") || !in.line_end() || in.at != in.end) return false;

  if (out->mode_count < 2) return false;
  const Mode &m = out->modes[1];
  return m.width == graph::kWidth && m.height == graph::kHeight && m.colours == 16 && m.pages == 2;
}

}  // namespace graph::driver_file
