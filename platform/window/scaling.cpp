#include "platform/window/scaling.h"

#include <algorithm>
#include <cstring>

namespace window {

std::optional<Filter> filter_named(const char *name) {
  if (!name) return std::nullopt;
  if (std::strcmp(name, "even") == 0) return Filter::even;
  if (std::strcmp(name, "nearest") == 0) return Filter::nearest;
  return std::nullopt;
}

namespace {

// Blended pixels stay visibly between their two colours: the palette's
// channels differ by 85 or more, and 2/256 of 85 still rounds to 1.
constexpr int kMinWeight = 2, kMaxWeight = 256 - kMinWeight;

}  // namespace

void plan_axis(int sources, int outputs, Filter filter, Tap *taps) {
  if (sources <= 0 || outputs <= 0) return;
  // Whole units: a window pixel is 2 * sources long, a page pixel 2 * outputs.
  const long long s = sources, o = outputs;
  const long long n = o / s, r = o % s;  // whole window pixels per page pixel, and the rest
  const bool even = filter == Filter::even && n >= 1;
  for (int i = 0; i < outputs; i++) {
    const long long centre = 2 * s * i + s;
    const int j = static_cast<int>(centre / (2 * o));  // the page pixel under the centre
    Tap t{j, 0};
    if (even) {
      // From the centre of page pixel j: its own pixels lie within n * s of
      // it; the gap to a neighbour's own pixels is 2r units long.
      const long long p = centre - 2 * o * j - o;
      long long gap = -1;  // where in the gap the centre falls, -1 outside
      if (p >= n * s && j + 1 < sources) {
        gap = p - n * s;
      } else if (p < -n * s && j > 0) {
        gap = p + 2 * o - n * s;
        t.source = j - 1;
      }
      if (gap >= 0) {
        const long long w = (256 * (2 * gap + 1) + 2 * r) / (4 * r);  // the middle of its unit, rounded
        t.weight = static_cast<int>(std::clamp<long long>(w, kMinWeight, kMaxWeight));
      }
    }
    taps[i] = t;
  }
}

void spans_of(const Tap *taps, int outputs, int sources, Span *spans) {
  for (int i = 0; i < sources; i++) spans[i] = Span{-1, -1, -1, 0};
  for (int i = 0; i < outputs; i++) {
    const Tap t = taps[i];
    if (t.weight > 0) {
      spans[t.source + 1].blend = i;
      spans[t.source + 1].weight = t.weight;
      continue;
    }
    Span &s = spans[t.source];
    if (s.first < 0) s.first = i;
    s.end = i + 1;
  }
  for (int i = 0; i < sources; i++)
    if (spans[i].first < 0) spans[i].first = spans[i].end = 0;
}

}  // namespace window
