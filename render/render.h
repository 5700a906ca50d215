// Camera placement, perspective projection and face drawing.
#pragma once

#include <stdint.h>

void set_view(void);
// Leaves the screen position in sx and sy, from the camera terms set_view stores.
void point_3d(double xoff, double yoff, double zoff);

void draw_object(double array[][3], int16_t fnum, double xoff, double yoff, double zoff);
// Does nothing unless vnum is 4; a front face leaves the fill style solid 1.
void draw_facet(int16_t array[][3], int16_t vnum, int16_t xoff, int16_t yoff, int16_t zoff);
void draw_list(void);
int16_t chkface(const int16_t *array);
