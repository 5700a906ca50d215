// Sine and cosine for the browser build. The browser's C library rounds the
// last bit differently from the host's for some angles the program reaches
// (sin 2.5, for one, the camera's yaw after ten F2); these give the host's
// doubles, so every build computes the same frames. The compiler may merge a
// sine and cosine of one angle into sincos, so that is covered too.
#include "platform/runtime/trig.h"

extern "C" {
double sin(double x) { return runtime::sine(x); }
double cos(double x) { return runtime::cosine(x); }
void sincos(double x, double *s, double *c) {
  *s = runtime::sine(x);
  *c = runtime::cosine(x);
}
}
