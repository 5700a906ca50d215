// At most one key per frame, looked up in the key table by its key code: the
// character code when it is not 0, else the scan code, as a signed 8-bit
// value. Characters and scan codes share one code space (';' acts as F1).
#include "app/app.h"
#include "input/input.h"
#include "platform/keyboard/services.h"
#include "world/world.h"

using namespace world;

union u_type {
  int16_t a;
  char b[3];
};

signed char keyboard(void) {
  union u_type keystroke;
  signed char inkey = 0;
  if (bioskey(1) == 0) return 0;
  keystroke.a = bioskey(0);
  inkey = keystroke.b[0];
  if (inkey != 0) return inkey;
  inkey = keystroke.b[1];
  return inkey;
}

static void quit(void) { quit_pgm(); }
static void nothing(void) {}

static void orbit_forward(void) {
  view_direction += view_angle_increment;
  view_angle += view_angle_increment;
}

static void orbit_back(void) {
  view_direction -= view_angle_increment;
  view_angle -= view_angle_increment;
}

static void camera_up(void) { viewing_heigth -= 1; }
static void camera_down(void) { viewing_heigth += 1; }
static void camera_nearer(void) { viewpoint_distance += 1; }
static void camera_farther(void) { viewpoint_distance -= 1; }

// Steps of the 64-bit 0.1, clamped against 32-bit bounds.
static void speed_up(void) {
  world::time += 0.1;
  if (world::time >= 2.0f) world::time = 2.0f;
}

static void slow_down(void) {
  world::time -= 0.1;
  if (world::time <= 0) world::time = 0;
}

// The heading is reset at a bound, not wrapped by a full turn; only turning
// left tests the upper bound and only turning right the lower one.
static void turn_left(void) {
  left();
  cursor_direction += view_angle_increment;
  if ((double)cursor_direction > 6.28) cursor_direction = 0;
}

static void turn_right(void) {
  right();
  cursor_direction -= view_angle_increment;
  if (cursor_direction < 0) cursor_direction = 6.28f;
}

struct key_entry {
  int16_t code;
  void (*command)(void);
};

static const struct key_entry key_table[16] = {
    {27, quit},            // Esc
    {32, nothing},         // space
    {59, orbit_forward},   // F1, ;
    {60, orbit_back},      // F2, <
    {61, camera_up},       // F3, =
    {62, camera_down},     // F4, >
    {63, camera_nearer},   // F5, ?
    {64, camera_farther},  // F6, @
    {65, nothing},         // F7, A
    {66, nothing},         // F8, B
    {67, nothing},         // F9, C
    {68, nothing},         // F10, D
    {72, speed_up},        // Up arrow, H
    {75, turn_left},       // Left arrow, K
    {77, turn_right},      // Right arrow, M
    {80, slow_down},       // Down arrow, P
};

void control(void) {
  signed char key;
  if (kbhit() == 0) return;
  key = keyboard();
  for (int16_t i = 0; i < 16; i++) {
    if (key_table[i].code == (int16_t)key) {
      key_table[i].command();
      return;
    }
  }
}
