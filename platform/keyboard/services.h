// The PC keyboard services: a buffer of 15 key words, scan code in the high
// byte and character code in the low byte. Nothing here ever waits.
#pragma once

// Nonzero while a keystroke waits.
int kbhit(void);
// cmd 1: nonzero while a key word waits, leaving it queued.
// cmd 0: takes the oldest key word (0 when none waits).
int bioskey(int cmd);
