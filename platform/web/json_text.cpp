/*
 * Each value starts in begin_value, which settles the separator, and its characters end in put,
 * which alone advances the text. A depth counter and a bit per depth carry the state between
 * calls. So each open needs its close, and each key a value.
 */
#include "platform/web/json_text.h"

#include <cstdio>

namespace web {

JsonText::JsonText(char *out, std::size_t size, const char *separator)
    : out_(out), size_(size), separator_(separator) {
  if (size_ > 0) out_[0] = '\0';
}

void JsonText::open(char bracket) {
  begin_value();
  put(bracket);
  depth_++;
  // A sibling may have used this depth before: in [[1],[2]] the second inner array clears bit 2,
  // or its 2 would follow a separator.
  has_values_ &= ~(1u << depth_);
}

void JsonText::close(char bracket) {
  depth_--;
  put(bracket);
}

void JsonText::key(const char *name) {
  begin_value();
  quoted(name);
  put(':');
  after_key_ = true;
}

void JsonText::string(const char *text) {
  begin_value();
  quoted(text);
}

void JsonText::number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  begin_value();
  raw(text);
}

void JsonText::integer(long long v) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", v);
  begin_value();
  raw(text);
}

void JsonText::boolean(bool v) {
  begin_value();
  raw(v ? "true" : "false");
}

// A key's value follows it directly; any other value after the first in its
// container comes after a separator.
void JsonText::begin_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_values_ >> depth_ & 1) raw(separator_);
  has_values_ |= 1u << depth_;
}

void JsonText::quoted(const char *text) {
  put('"');
  for (; *text; text++) {
    // As a signed char, a UTF-8 byte above 0x7F would be negative and pass for a control
    // character.
    const unsigned char c = static_cast<unsigned char>(*text);
    if (c == '"' || c == '\\') {
      put('\\');
      put(*text);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      raw(escaped);
    } else {
      put(*text);
    }
  }
  put('"');
}

void JsonText::raw(const char *text) {
  while (*text) put(*text++);
}

void JsonText::put(char c) {
  // One byte stays free for the terminator: a size of 4 holds three characters, a size of 0 none.
  if (at_ + 1 >= size_) return;
  out_[at_++] = c;
  out_[at_] = '\0';
}

}  // namespace web
