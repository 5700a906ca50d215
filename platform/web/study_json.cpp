/*
 * One pass through a JsonText writes a single object: the gate's mode and counters, then the
 * history's range if one is kept, then the overlay's arrays if content is given. rows supplies the
 * key and the brackets, and the lambdas in content_json write the fields of one item. Those fields
 * carry no names, so the order of the calls is the format.
 */
#include "platform/web/study_json.h"

#include <cstdio>

#include "platform/ega_palette.h"
#include "platform/web/json_text.h"

namespace web {
namespace {

using host::FrameGate;

const char *mode_name(FrameGate::Mode mode) {
  switch (mode) {
    case FrameGate::Mode::running: return "running";
    case FrameGate::Mode::paused: return "paused";
    case FrameGate::Mode::stepping: return "stepping";
  }
  return "";
}

// An EGA colour as a CSS colour.
void colour(JsonText &j, std::uint8_t index) {
  const std::uint8_t *rgb = ega::kPalette[index & 15];
  // Seven characters and the terminator: the bytes 255, 0, 170 become #ff00aa.
  char css[8];
  std::snprintf(css, sizeof css, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  j.string(css);
}

// Under `name`, an array of `count` items, each an array of what `row` writes for it.
template <typename Item, typename Row>
void rows(JsonText &j, const char *name, const Item *items, int count, Row row) {
  // The key comes first so that the bracket follows its colon without a separator; a count of zero
  // still leaves an empty array.
  j.key(name);
  j.open('[');
  for (int i = 0; i < count; i++) {
    j.open('[');
    row(items[i]);
    j.close(']');
  }
  j.close(']');
}

void content_json(const host::overlay::Content &c, JsonText &j) {
  rows(j, "lines", c.lines, c.line_count, [&](const host::overlay::TextLine &l) {
    colour(j, l.colour);
    j.string(l.text);
  });
  rows(j, "shapes", c.shapes, c.shape_count, [&](const host::overlay::Shape &s) {
    j.string(s.part);
    colour(j, s.colour);
    j.boolean(s.closed);
    // The points are laid flat, so three of them give six numbers in one array.
    j.open('[');
    for (int k = 0; k < s.count; k++) {
      j.number(s.points[k].x);
      j.number(s.points[k].y);
    }
    j.close(']');
  });
  rows(j, "labels", c.labels, c.label_count, [&](const host::overlay::Label &l) {
    colour(j, l.colour);
    j.number(l.at.x);
    j.number(l.at.y);
    j.string(l.text);
  });
}

}  // namespace

std::size_t study_json(const host::overlay::Status &status, const host::overlay::Content *content, char *out,
                       std::size_t size) {
  JsonText j(out, size);
  j.open('{');
  j.key("mode");
  j.string(mode_name(status.mode));
  j.key("fps");
  j.integer(status.target_fps);
  j.key("steps");
  j.integer(status.steps_due);
  j.key("frame");
  j.integer(status.frame);
  if (status.history.kept) {
    j.key("history");
    j.open('[');
    j.integer(status.history.first);
    j.integer(status.history.last);
    j.close(']');
  }
  if (content) content_json(*content, j);
  j.close('}');
  return j.length();
}

}  // namespace web
