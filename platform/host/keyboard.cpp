// The keyboard services over the in-memory key buffer, which the back-ends
// fill as keys are typed. Reading a key first lets the display deliver what
// has arrived, and ends the program when a quit was asked for. The buffer is
// read as the BIOS reads its own (platform/key_read.h).
#include <csignal>

#include "platform/host/host.h"
#include "platform/key_read.h"
#include "platform/keyboard.h"

namespace host {
namespace {

keys::KeyBuffer key_words;
std::int64_t lost = 0;  // keys typed while the buffer was full
std::int32_t last_taken = -1;
volatile std::sig_atomic_t quit_flag = 0;

void poll_keys() {
  poll_display();
  end_if_quit_requested();
}

// The word a read would give, words the read passes over taken out first;
// false when none is left. Passing over costs no frame: the next word is
// read in the same call.
bool next_word(std::uint16_t *word) {
  for (; !key_words.empty(); key_words.take()) {
    std::int32_t read = keys::read_word(key_words.peek());
    if (read >= 0) {
      *word = static_cast<std::uint16_t>(read);
      return true;
    }
  }
  return false;
}

}  // namespace

bool type_key(std::uint16_t word) {
  if (key_words.put(word)) return true;
  lost++;
  return false;
}
std::int64_t lost_keys() { return lost; }
bool last_key_taken(std::uint16_t *word) {
  if (last_taken < 0) return false;
  *word = static_cast<std::uint16_t>(last_taken);
  return true;
}
keys::KeyBuffer &key_buffer() { return key_words; }
void request_quit() { quit_flag = 1; }
bool quit_requested() { return quit_flag != 0; }

}  // namespace host

using namespace host;

int kbhit(void) {
  poll_keys();
  std::uint16_t w;
  return next_word(&w) ? 1 : 0;
}

int bioskey(int cmd) {
  poll_keys();
  std::uint16_t w;
  if (cmd == 1) {
    if (!next_word(&w)) return 0;
    return w != 0 ? w : -1;  // a waiting 0x0000 word still reads as "waiting"
  }
  if (cmd == 0) {
    if (!next_word(&w)) return 0;
    key_words.take();
    last_taken = w;
    return w;
  }
  return 0;
}
