/*
 * Builds one JSON object per frame as text appended to a caller's string. append_trace_line walks
 * world::kVariables in table order, so that order fixes the order of the keys, then adds the fills
 * and, on request, the quit mark. Numbers go through append_int, append_float or append_double by
 * the variable's type. The helpers append and do not clear, so the caller empties the string
 * between lines.
 */
#include "session/trace_line.h"

#include <cmath>
#include <cstdio>

#include "world/variables.h"

namespace replay {
namespace {

void append_int(std::string &out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters and the ending zero.
  char text[24];
  int n = std::snprintf(text, sizeof text, "%lld", value);
  out.append(text, static_cast<std::size_t>(n));
}

// The leading comma is right because "frame" is already in the object. The name goes in unescaped,
// so it must hold no quote, backslash or control character.
void append_key(std::string &out, const char *key) {
  out += ", \"";
  out += key;
  out += "\": ";
}

}  // namespace

namespace {

// "-0" would read back as the integer 0; "-0.0" keeps the sign.
bool append_special(std::string &out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return true;
  }
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return true;
  }
  return false;
}

}  // namespace

void append_float(std::string &out, float value) {
  if (append_special(out, value)) return;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  out.append(text, static_cast<std::size_t>(n));
}

void append_double(std::string &out, double value) {
  if (append_special(out, value)) return;
  char text[40];
  int n = std::snprintf(text, sizeof text, "%.17g", value);
  out.append(text, static_cast<std::size_t>(n));
}

namespace {

void append_value(std::string &out, const world::Variable &v, int i) {
  const double value = world::value_of(v, i);
  switch (v.type) {
    case world::Type::int16: append_int(out, static_cast<long long>(value)); break;
    case world::Type::float32: append_float(out, static_cast<float>(value)); break;
    case world::Type::float64: append_double(out, value); break;
  }
}

// A single value as a number, a table as a list of rows.
void append_variable(std::string &out, const world::Variable &v) {
  if (v.columns == 0) {
    append_value(out, v, 0);
    return;
  }
  out += '[';
  // Elements lie row after row: with count 6 and columns 3 there are two rows, and row 1, column 2
  // is element 1 * 3 + 2 = 5.
  for (int row = 0; row < v.count / v.columns; row++) {
    out += row ? ", [" : "[";
    for (int c = 0; c < v.columns; c++) {
      if (c) out += ", ";
      append_value(out, v, row * v.columns + c);
    }
    out += ']';
  }
  out += ']';
}

}  // namespace

void append_trace_line(std::string &out, long long frame, const std::vector<FillRecord> &fills,
                       bool quit) {
  out += "{\"frame\": ";
  append_int(out, frame);
  for (const world::Variable &v : world::kVariables) {
    if (!v.traced) continue;
    append_key(out, v.name);
    append_variable(out, v);
  }
  append_key(out, "fills");
  out += '[';
  bool first = true;
  for (const FillRecord &f : fills) {
    out += first ? "{\"pts\": [" : ", {\"pts\": [";
    first = false;
    for (int i = 0; i < 2 * f.points; i++) {
      if (i) out += ", ";
      append_int(out, f.pts[i]);
    }
    out += "], \"fill\": ";
    append_int(out, f.fill);
    out += ", \"outline\": ";
    append_int(out, f.outline);
    out += '}';
  }
  out += ']';
  if (quit) out += ", \"quit\": true";
  out += '}';
}

}  // namespace replay
