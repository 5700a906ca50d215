// The graphics services the program draws through: start-up with adapter
// detection, the two-page 640 x 350 16-colour mode, lines and filled polygons.
// Every back-end (memory, window, terminal, browser, DOS) implements these.
#pragma once

#include <stdint.h>

enum graphics_result : int16_t {
  grOk = 0,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
};

enum { SOLID_FILL = 1 };

// driver 0 asks for detection; driver and mode are filled in. path "" is the
// current directory, where the driver file of the detected adapter is read
// (the host start-ups look beyond it too: platform/posix/driver_search.h).
void initgraph(int16_t *graphdriver, int16_t *graphmode, const char *pathtodriver);
// The result of the last operation that reports one; reading resets it to 0.
int16_t graphresult(void);
const char *grapherrormsg(int16_t errorcode);
void setgraphmode(int16_t mode);
void restorecrtmode(void);

void setactivepage(int16_t page);
void setvisualpage(int16_t page);
void cleardevice(void);
void setcolor(int16_t color);
void setfillstyle(int16_t pattern, int16_t color);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// numpoints corners, x then y: the inside in the fill style, then the outline
// in the drawing colour.
void fillpoly(int16_t numpoints, const int16_t *polypoints);
