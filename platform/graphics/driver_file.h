// The driver file is data of our own design, never code: it names the
// adapter's driver and lists the modes it offers. Nothing in it is run.
//
//   EGASCENE GRAPHICS DRIVER
//   format 1
//   driver EGAVGA
//   mode 0 640 200 16 4
//   mode 1 640 350 16 2
//   mode 2 640 480 16 1
//   end
//
// Lines end in "\n" (a "\r" before it is allowed). Modes are numbered from 0
// in order, each with width, height, colours and pages. Every line must be
// exactly as above; anything else makes the file invalid.
#pragma once

#include <stdint.h>

namespace graph::driver_file {

constexpr char kFileName[] = "EGAVGA.BGI";  // loaded from the current directory
constexpr uint32_t kMaxBytes = 4096;  // a larger file cannot be loaded
constexpr int kMaxModes = 8;

struct Mode {
  int16_t width, height, colours, pages;
};

struct Driver {
  char name[9];
  int16_t mode_count;
  Mode modes[kMaxModes];
};

// true when text[0..length) begins with a driver file's first line: the file
// is meant as one, whatever follows.
bool starts_as_driver(const char *text, uint32_t length);

// true when text[0..length) is a valid driver file for the driver `name`
// whose mode 1 is the 640 x 350, 16-colour, two-page mode.
bool parse(const char *text, uint32_t length, const char *name, Driver *out);

}  // namespace graph::driver_file
