// The program: start graphics, compute what stays fixed for the run, then
// draw frame after frame until Esc.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "app/app.h"
#include "input/input.h"
#include "platform/graphics/services.h"
#include "render/render.h"
#include "world/world.h"

using namespace world;

void Initialize(void) {
  int16_t GraphDriver = 0;  // detect the adapter, let it choose driver and mode
  int16_t GraphMode = 0;
  int16_t ErrorCode;

  initgraph(&GraphDriver, &GraphMode, "");
  ErrorCode = graphresult();
  if (ErrorCode != grOk) {
    printf("Graphics Error:%s\n", grapherrormsg(ErrorCode));
    exit(1);
  }
  setgraphmode(1);  // 640 x 350, 16 colours, two pages; the result is not tested
  MaxX = 640;
  MaxY = 350;
}

// The DOS program and the browser start here; the host executables that run
// the program inside them reach it through the linker (egascene_runs_program
// in the build).
int main(void) {
  Initialize();

  rx = screen_x / 799.0;
  ry = screen_y / 599.0;
  nanglec = cos(-0.17453);
  panglec = cos(0.17453);
  nangles = sin(-0.17453);
  pangles = sin(0.17453);
  setfillstyle(SOLID_FILL, 1);

  for (;;) {
    flip_page();
    cleardevice();
    set_view();

    wrap_angle(&view_angle);
    wrap_angle(&view_direction);
    // Widened first: in C++ sin(float) would be the single-precision one.
    sr1 = sin((double)view_angle);
    cr1 = cos((double)view_angle);

    control();

    draw_horizon();
    setcolor(2);
    draw_facet(facet1, 4, 10, 0, -5);
    draw_list();
    draw_cursor();
  }
}
