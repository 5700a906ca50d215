/*
 * Builds one JSON object by appending text to the caller's string. append_trace_line writes the
 * keys in a fixed order, so equal values give equal bytes, and passes each value to the helper for
 * its type. The world variables are read at the moment of the call, so it has to run before the
 * next frame changes them.
 */
#include "tools/replay/trace_line.h"

#include <cmath>
#include <cstdio>

#include "world/world.h"

namespace replay {
namespace {

// The longest 64-bit value takes 19 digits, a sign and the final zero byte, 21 in all.
void append_int(std::string &out, long long value) {
  char text[24];
  int n = std::snprintf(text, sizeof text, "%lld", value);
  out.append(text, static_cast<std::size_t>(n));
}

// Starts with a comma, so a field must already stand before it; that is why "frame" is written by
// hand. The key is not escaped.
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
  // Both zeros compare equal to 0; only the sign bit tells them apart.
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return true;
  }
  return false;
}

}  // namespace

// Widening to double is exact, so no digits change: 0.2f is written as 0.200000003.
void append_float(std::string &out, float value) {
  if (append_special(out, value)) return;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  out.append(text, static_cast<std::size_t>(n));
}

// 0.1 is written as 0.10000000000000001.
void append_double(std::string &out, double value) {
  if (append_special(out, value)) return;
  char text[40];
  int n = std::snprintf(text, sizeof text, "%.17g", value);
  out.append(text, static_cast<std::size_t>(n));
}

void append_trace_line(std::string &out, long long frame, const std::vector<FillRecord> &fills,
                       bool quit) {
  using namespace world;
  out += "{\"frame\": ";
  append_int(out, frame);
  append_key(out, "p");
  append_int(out, p);
  append_key(out, "view_direction");
  append_float(out, view_direction);
  append_key(out, "view_angle");
  append_float(out, view_angle);
  append_key(out, "viewpoint_distance");
  append_int(out, viewpoint_distance);
  append_key(out, "viewing_heigth");
  append_int(out, viewing_heigth);
  append_key(out, "viewpointx");
  append_float(out, viewpointx);
  append_key(out, "viewpointy");
  append_float(out, viewpointy);
  append_key(out, "viewpointz");
  append_float(out, viewpointz);
  append_key(out, "sr1");
  append_double(out, sr1);
  append_key(out, "cr1");
  append_double(out, cr1);
  append_key(out, "cursorx");
  append_float(out, cursorx);
  append_key(out, "cursory");
  append_float(out, cursory);
  append_key(out, "cursorz");
  append_float(out, cursorz);
  append_key(out, "cursor_direction");
  append_float(out, cursor_direction);
  append_key(out, "time");
  // Qualified because the C library's global time would make the plain name ambiguous under the
  // using directive.
  append_float(out, world::time);
  append_key(out, "object1");
  out += '[';
  // Six faces of four corners, each row an x, y, z triple.
  for (int row = 0; row < 24; row++) {
    out += row ? ", [" : "[";
    for (int c = 0; c < 3; c++) {
      if (c) out += ", ";
      append_double(out, object1[row][c]);
    }
    out += ']';
  }
  out += ']';
  append_key(out, "fills");
  out += '[';
  bool first = true;
  for (const FillRecord &f : fills) {
    out += first ? "{\"pts\": [" : ", {\"pts\": [";
    first = false;
    // Counts coordinates, not points: a triangle gives six numbers in one flat list.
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
  // Present only on the line written at Esc; other lines lack the key.
  if (quit) out += ", \"quit\": true";
  out += '}';
}

}  // namespace replay
