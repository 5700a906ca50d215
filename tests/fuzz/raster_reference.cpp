// The reference rules, built without the fuzzer's coverage probes: they are
// the yardstick, not the code under test, and the probes would make them
// the whole cost of every input.
#include "tests/raster_reference.h"

namespace reference_calls {

void fill(const int16_t *pts, int n, uint8_t *px) { raster_reference::fill(pts, n, px); }
void line(int x1, int y1, int x2, int y2, uint8_t *px) { raster_reference::line(x1, y1, x2, y2, px); }

}  // namespace reference_calls
