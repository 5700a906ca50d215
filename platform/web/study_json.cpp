#include "platform/web/study_json.h"

#include <cstdio>

#include "platform/ega_palette.h"

namespace web {
namespace {

using host::FrameGate;

class Json {
 public:
  Json(char *out, std::size_t size) : out_(out), size_(size) {
    if (size_ > 0) out_[0] = '\0';
  }
  std::size_t length() const { return at_; }

  void raw(const char *text) {
    while (*text) put(*text++);
  }
  void number(double v) { format("%.4g", v); }
  void integer(long long v) { format("%lld", v); }
  // UTF-8 passes through; quotes, backslashes and control characters are escaped.
  void string(const char *text) {
    put('"');
    for (; *text; text++) {
      const unsigned char c = static_cast<unsigned char>(*text);
      if (c == '"' || c == '\\') {
        put('\\');
        put(*text);
      } else if (c < 0x20) {
        format("\\u%04x", c);
      } else {
        put(*text);
      }
    }
    put('"');
  }
  void colour(std::uint8_t index) {
    const std::uint8_t *rgb = ega::kPalette[index & 15];
    format("\"#%02x%02x%02x\"", rgb[0], rgb[1], rgb[2]);
  }
  void comma(int i) {
    if (i > 0) put(',');
  }

 private:
  void put(char c) {
    if (at_ + 1 >= size_) return;
    out_[at_++] = c;
    out_[at_] = '\0';
  }
  template <typename... Args>
  void format(const char *f, Args... args) {
    char text[32];
    std::snprintf(text, sizeof text, f, args...);
    raw(text);
  }

  char *out_;
  std::size_t size_, at_ = 0;
};

const char *mode_name(FrameGate::Mode mode) {
  switch (mode) {
    case FrameGate::Mode::running: return "running";
    case FrameGate::Mode::paused: return "paused";
    case FrameGate::Mode::stepping: return "stepping";
  }
  return "";
}

void content_json(const host::overlay::Content &c, Json &j) {
  j.raw(",\"lines\":[");
  for (int i = 0; i < c.line_count; i++) {
    j.comma(i);
    j.raw("[");
    j.colour(c.lines[i].colour);
    j.raw(",");
    j.string(c.lines[i].text);
    j.raw("]");
  }
  j.raw("],\"shapes\":[");
  for (int i = 0; i < c.shape_count; i++) {
    const host::overlay::Shape &s = c.shapes[i];
    j.comma(i);
    j.raw("[");
    j.string(s.part);
    j.raw(",");
    j.colour(s.colour);
    j.raw(s.closed ? ",true,[" : ",false,[");
    for (int k = 0; k < s.count; k++) {
      j.comma(k);
      j.number(s.points[k].x);
      j.raw(",");
      j.number(s.points[k].y);
    }
    j.raw("]]");
  }
  j.raw("],\"labels\":[");
  for (int i = 0; i < c.label_count; i++) {
    const host::overlay::Label &l = c.labels[i];
    j.comma(i);
    j.raw("[");
    j.colour(l.colour);
    j.raw(",");
    j.number(l.at.x);
    j.raw(",");
    j.number(l.at.y);
    j.raw(",");
    j.string(l.text);
    j.raw("]");
  }
  j.raw("]");
}

}  // namespace

std::size_t study_json(const host::overlay::Status &status, const host::overlay::Content *content, char *out,
                       std::size_t size) {
  Json j(out, size);
  j.raw("{\"mode\":");
  j.string(mode_name(status.mode));
  j.raw(",\"fps\":");
  j.integer(status.target_fps);
  j.raw(",\"steps\":");
  j.integer(status.steps_due);
  j.raw(",\"frame\":");
  j.integer(status.frame);
  if (content) content_json(*content, j);
  j.raw("}");
  return j.length();
}

}  // namespace web
