// The files through which the DOS build of the replay tool talks with the
// host: the keys going in (KEYS.BIN) and, coming out, one record per frame
// with the world state and the frame's fills (TRACE.BIN) and the four planes
// of every picture shown (FRAMES.BIN). All numbers little-endian, floats as
// their IEEE bytes; both sides walk the fields in the order given here.
#pragma once

#include <stdint.h>

#include "platform/graphics/raster.h"
#include "world/variables.h"

namespace replay_format {

// KEYS.BIN: "EGAK", frames (u32), steps (u32), then per step: frames (u32),
// key count (u16), the key words (u16 each).
constexpr char kKeysMagic[4] = {'E', 'G', 'A', 'K'};
// A step's keys: those the BIOS buffer can keep when typed before one frame.
constexpr int kMaxStepKeys = 15;

// TRACE.BIN, per record: "FRAM", frame (u32), quit (u8), every world
// variable as its bytes in the order of world::kVariables, fill count (u8),
// then per fill: points (u8), fill colour (u8), outline colour (u8), and
// 2 * kMaxFillPoints coordinates (i16), of which 2 * points are used.
constexpr char kFrameMagic[4] = {'F', 'R', 'A', 'M'};
constexpr int kMaxFills = 64;
constexpr int kMaxFillPoints = graph::raster::kMaxPoints;

// FRAMES.BIN, per picture: "PICT", frame (u32), then planes 0 to 3 of the
// page, 28000 bytes each, 80 bytes a row, the leftmost pixel in bit 7.
constexpr char kPictureMagic[4] = {'P', 'I', 'C', 'T'};
constexpr int kPlaneBytes = graph::kWidth / 8 * graph::kHeight;

}  // namespace replay_format
