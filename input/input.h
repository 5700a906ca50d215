// Keyboard reading, key dispatch, cursor motion and model turns.
#pragma once

signed char keyboard(void);
void control(void);

void draw_cursor(void);
int left(void);
int right(void);
int up(void);
int down(void);
