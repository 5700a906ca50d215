// A read-only look at the world state for the page's test, which checks that
// this build computes the same bits as the host's. Every world variable is
// here, listed by the build itself: web_world_layout() names them, and
// web_world() gives their values in that order, each as a double.
#include <emscripten.h>

#include "world/variables.h"

namespace {

double values[world::value_count()];

const char *type_name(world::Type type) {
  switch (type) {
    case world::Type::int16: return "int16";
    case world::Type::float32: return "float32";
    case world::Type::float64: return "float64";
  }
  return "";
}

}  // namespace

// Text built by hand: a formatting library would be most of the probe's
// share of the download.
struct Text {
  char chars[2048] = {};
  int n = 0;
  void add(const char *s) {
    while (*s && n < static_cast<int>(sizeof chars) - 1) chars[n++] = *s++;
  }
  void add(int v) {
    char digits[8] = {};
    int k = sizeof digits - 1;
    do digits[--k] = static_cast<char>('0' + v % 10); while ((v /= 10) > 0);
    add(digits + k);
  }
};

// JSON: [[name, type, values, values in a row (0: a single value)], ...].
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_world_layout() {
  static Text layout;
  if (layout.n == 0) {
    layout.add("[");
    for (const world::Variable &v : world::kVariables) {
      layout.add(layout.n > 1 ? ", [\"" : "[\"");
      layout.add(v.name);
      layout.add("\", \"");
      layout.add(type_name(v.type));
      layout.add("\", ");
      layout.add(v.count);
      layout.add(", ");
      layout.add(v.columns);
      layout.add("]");
    }
    layout.add("]");
  }
  return layout.chars;
}

extern "C" EMSCRIPTEN_KEEPALIVE const double *web_world() {
  int n = 0;
  for (const world::Variable &v : world::kVariables)
    for (int i = 0; i < v.count; i++) values[n++] = world::value_of(v, i);
  return values;
}
