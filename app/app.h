// Start-up, frame loop and shutdown.
#pragma once

void Initialize(void);
void flip_page(void);
void wrap_angle(float *angle);
void draw_horizon(void);
[[noreturn]] void quit_pgm(void);
