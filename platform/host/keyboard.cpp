// The keyboard services over the in-memory key buffer, which the back-ends
// fill as keys are typed. Reading a key first lets the display deliver what
// has arrived, and ends the program when a quit was asked for.
#include <csignal>

#include "platform/host/host.h"
#include "platform/keyboard.h"

namespace host {
namespace {

keys::KeyBuffer key_words;
volatile std::sig_atomic_t quit_flag = 0;

void poll_keys() {
  poll_display();
  end_if_quit_requested();
}

}  // namespace

bool type_key(std::uint16_t word) { return key_words.put(word); }
keys::KeyBuffer &key_buffer() { return key_words; }
void request_quit() { quit_flag = 1; }
bool quit_requested() { return quit_flag != 0; }

}  // namespace host

using namespace host;

int kbhit(void) {
  poll_keys();
  return key_words.empty() ? 0 : 1;
}

int bioskey(int cmd) {
  poll_keys();
  if (cmd == 1) {
    if (key_words.empty()) return 0;
    std::uint16_t w = key_words.peek();
    return w != 0 ? w : -1;  // a waiting 0x0000 word still reads as "waiting"
  }
  if (cmd == 0) return key_words.take();
  return 0;
}
