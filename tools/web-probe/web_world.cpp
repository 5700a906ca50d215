// A read-only look at the world state for the page's test, which checks that
// this build computes the same bits as the host's: the frame's sine and
// cosine, the camera, the cursor and its turned model.
#include <emscripten.h>

#include "world/world.h"

namespace {

// In the order of worldNames in web/egascene-page.js.
constexpr int kValues = 10 + 24 * 3;
double values[kValues];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const double *web_world() {
  using namespace world;
  const double scalars[] = {sr1,     cr1,  viewpointx,       viewpointz, view_direction,
                            cursorx, cursorz, time, cursor_direction, view_angle};
  int n = 0;
  for (double v : scalars) values[n++] = v;
  for (const auto &row : object1)
    for (double v : row) values[n++] = v;
  return values;
}
