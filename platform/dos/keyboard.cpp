// The keyboard services over the BIOS keyboard buffer (interrupt 16h,
// functions 1 and 0). Nothing here waits: a key is taken only after function
// 1 has seen one.
#include "platform/dos/bios.h"
#include "platform/keyboard/services.h"

int kbhit(void) {
  uint16_t word;
  return dos::bios::key_waiting(&word) ? 1 : 0;
}

int bioskey(int cmd) {
  uint16_t word;
  if (cmd == 1) {
    if (!dos::bios::key_waiting(&word)) return 0;
    return word != 0 ? word : -1;  // a waiting 0x0000 word still reads as "waiting"
  }
  if (cmd == 0) return dos::bios::key_waiting(&word) ? dos::bios::take_key() : 0;
  return 0;
}
