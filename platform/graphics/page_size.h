// The size of a page of the two-page mode, 640 x 350 pixels: the one
// definition every build, back-end and tool takes (the browser's page takes
// it as data, web/program-data.js).
#pragma once

namespace graph {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 350;

}  // namespace graph
