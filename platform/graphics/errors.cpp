/*
 * Builds each message in one static buffer, through a Writer that starts again at the front on
 * every call and appends piece by piece.
 */
#include "platform/graphics/errors.h"

#include "platform/graphics/services.h"

namespace graph::errors {
namespace {

char text[80];

struct Writer {
  int n = 0;
  // Cuts off silently: n stops at 79, which leaves the last byte for the terminating zero.
  void add(const char *s) {
    while (*s && n < (int)sizeof text - 1) text[n++] = *s++;
    text[n] = 0;
  }
  void add_number(uint16_t v) {
    char digits[6];
    int k = 0;
    // Lowest digit first, hence the backward loop below; testing at the end lets 0 give "0".
    do {
      digits[k++] = (char)('0' + v % 10);
      v /= 10;
    } while (v);
    while (k) {
      char d[2] = {digits[--k], 0};
      add(d);
    }
  }
};

}  // namespace

const char *message(int16_t code, const char *driver_file) {
  Writer w;
  switch (code) {
    case grNotDetected: w.add("Graphics hardware not detected"); break;
    case grFileNotFound:
      w.add("Device driver file not found (");
      w.add(driver_file);
      w.add(")");
      break;
    case grInvalidDriver:
      w.add("Invalid device driver file (");
      w.add(driver_file);
      w.add(")");
      break;
    case grNoLoadMem: w.add("Not enough memory to load driver"); break;
    case grIOerror: w.add("Graphics I/O error"); break;
    default:
      w.add("Graphics error (");
      // Negative codes wrap: grError, -11, prints as 65525.
      w.add_number((uint16_t)code);
      w.add(")");
      break;
  }
  return text;
}

}  // namespace graph::errors
