// A read-only look at the world state for the page's test, which checks that
// this build computes the same bits as the host's. Every world variable is
// here, listed by the build itself: web_world_layout() names them, and
// web_world() gives their values in that order, each as a double.
#include <emscripten.h>

#include "platform/web/json_text.h"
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

// JSON: [[name, type, values, values in a row (0: a single value)], ...].
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_world_layout() {
  static char layout[2048];
  if (layout[0] == '\0') {
    web::JsonText j(layout, sizeof layout, ", ");
    j.open('[');
    for (const world::Variable &v : world::kVariables) {
      j.open('[');
      j.string(v.name);
      j.string(type_name(v.type));
      j.integer(v.count);
      j.integer(v.columns);
      j.close(']');
    }
    j.close(']');
  }
  return layout;
}

extern "C" EMSCRIPTEN_KEEPALIVE const double *web_world() {
  int n = 0;
  for (const world::Variable &v : world::kVariables)
    for (int i = 0; i < v.count; i++) values[n++] = world::value_of(v, i);
  return values;
}
