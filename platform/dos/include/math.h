// The DOS build's <math.h>: only what the program uses. As in C, a float
// argument is widened to double; there are no float overloads.
#pragma once

extern "C" {
double sin(double x);
double cos(double x);
}
