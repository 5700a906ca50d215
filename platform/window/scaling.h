// Which page pixels each window pixel shows, along one axis. 350 rows do not
// go evenly into 480 or 960: by nearest neighbour, equal lines come out 2 or
// 3 rows thick. Even scaling gives every page pixel the same whole number of
// window pixels in its own colour, and spends the remainder on single blended
// pixels between neighbours, as an integer prescale followed by a linear
// stretch would, without that stretch blurring each edge over two pixels.
#pragma once

#include <optional>

namespace window {

enum class Filter { even, nearest };

// EGASCENE_SCALE's values: "even" or "nearest"; nothing for any other text.
std::optional<Filter> filter_named(const char *name);

// Window pixel i shows page pixel `source` mixed with page pixel source + 1
// by weight/256; weight 0 means the page pixel alone.
struct Tap {
  int source = 0;
  int weight = 0;
  bool operator==(const Tap &) const = default;
};

// The taps of `outputs` window pixels showing `sources` page pixels. Even
// scaling: where outputs = n * sources + r, each page pixel has n window
// pixels of its own (n or n + 1 at the two ends), each centred on the page
// pixel's own centre; between neighbours lies at most one blended pixel,
// weighted by where its centre falls in the gap, never so close to 0 or 256
// that it would round to either colour. Smaller than the page, and with
// Filter::nearest: the page pixel under each window pixel's centre.
void plan_axis(int sources, int outputs, Filter filter, Tap *taps);

// The same taps by page pixel: the window pixels in its own colour
// [first, end), consecutive, and the one blended with the page pixel before
// it (-1: none), with this page pixel's weight.
struct Span {
  int first = 0, end = 0;
  int blend = -1, weight = 0;
};
void spans_of(const Tap *taps, int outputs, int sources, Span *spans);

}  // namespace window
