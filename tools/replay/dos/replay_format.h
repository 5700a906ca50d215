// The files through which the DOS build of the replay tool talks with the
// host: the keys going in (KEYS.BIN) and, coming out, one record per frame
// with the world state and the frame's fills (TRACE.BIN) and the four planes
// of every picture shown (FRAMES.BIN). All numbers little-endian, floats as
// their IEEE bytes; both sides walk the fields in the order given here.
#pragma once

#include <stdint.h>

#include "platform/raster.h"
#include "world/world.h"

namespace replay_format {

// KEYS.BIN: "EGAK", frames (u32), steps (u32), then per step: frames (u32),
// key count (u16), the key words (u16 each).
constexpr char kKeysMagic[4] = {'E', 'G', 'A', 'K'};

// TRACE.BIN, per record: "FRAM", frame (u32), quit (u8), the world fields,
// fill count (u8), then per fill: points (u8), fill colour (u8), outline
// colour (u8), and 2 * kMaxFillPoints coordinates (i16), of which 2 * points
// are used.
constexpr char kFrameMagic[4] = {'F', 'R', 'A', 'M'};
constexpr int kMaxFills = 64;
constexpr int kMaxFillPoints = raster::kMaxPoints;

// FRAMES.BIN, per picture: "PICT", frame (u32), then planes 0 to 3 of the
// page, 28000 bytes each, 80 bytes a row, the leftmost pixel in bit 7.
constexpr char kPictureMagic[4] = {'P', 'I', 'C', 'T'};
constexpr int kPlaneBytes = 640 / 8 * 350;

// Every world variable, in record order.
template <class Visitor>
void visit_world(Visitor &v) {
  using namespace world;
  v(view_direction); v(view_angle); v(view_angle_increment);
  v(viewpoint_distance); v(viewing_heigth);
  v(viewpointx); v(viewpointy); v(viewpointz);
  v(sr1); v(cr1);
  v(sx); v(sy); v(screen_x); v(screen_y); v(rx); v(ry);
  v(cursorx); v(cursory); v(cursorz); v(cursor_direction); v(world::time);
  v(pangles); v(panglec); v(nangles); v(nanglec);
  v(MaxX); v(MaxY); v(p);
  for (int r = 0; r < 24; r++)
    for (int c = 0; c < 3; c++) v(object1[r][c]);
  for (int r = 0; r < 24; r++)
    for (int c = 0; c < 3; c++) v(object2[r][c]);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++) v(facet1[r][c]);
}

}  // namespace replay_format
