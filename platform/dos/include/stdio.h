// The DOS build's <stdio.h>: formatted output to standard output through DOS,
// with "\n" written as CR LF. Conversions: %s %d %u %x %c %%.
#pragma once

extern "C" int printf(const char *format, ...);
