// The keyboard services over the in-memory key buffer, which the back-ends
// fill as keys are typed. The first key-service call of a frame lets the
// display deliver what has arrived; every call ends the program when a quit
// was asked for. The buffer is read as the BIOS reads its own
// (platform/keyboard/read_rule.h).
#include <csignal>

#include "platform/graphics/hooks.h"
#include "platform/host/host.h"
#include "platform/host/travel.h"
#include "platform/keyboard/read_rule.h"
#include "platform/keyboard/services.h"
#include "platform/keyboard/key_policy.h"

namespace host {
namespace {

keys::KeyBuffer key_words;
std::int64_t lost = 0;  // keys typed while the buffer was full
std::int32_t last_taken = -1;
volatile std::sig_atomic_t quit_flag = 0;
std::int64_t polled_frame = -1;  // the frame whose key services asked the display
bool live_keys_held = false;

// Keys enter the buffer only before a frame's first read (in the display's
// show at the flip, or at this first call): a frame reads exactly the keys
// typed before it began reading, so a script that types each frame's keys at
// its flip replays a live run exactly, full buffer and passed-over words
// included. Keys typed later wait in the display for the next frame.
void poll_keys() {
  if (polled_frame != graph::flips()) {
    keys_due(graph::flips());
    if (!unseen()) poll_display();  // what it types is read from this frame on
    polled_frame = graph::flips();
  }
  end_if_quit_requested();
}

// The frame whose key step will first see a word typed now.
std::int64_t reading_frame() {
  const std::int64_t frame = graph::flips();
  return frame == 0 || frame == polled_frame ? frame + 1 : frame;
}

bool put(std::uint16_t word) {
  const bool kept = key_words.put(word);
  if (!kept) lost++;
  if (graph::Hooks *hooks = graph::hooks()) hooks->on_key(word, kept, reading_frame());
  return kept;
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
  if (!live_keys_held) return put(word);
  if (word == keys::kEsc) request_quit();
  return true;
}
bool type_script_key(std::uint16_t word) { return put(word); }
void hold_live_keys(bool held) { live_keys_held = held; }
void reset_keys() {
  key_words.clear();
  polled_frame = -1;
}
std::int64_t lost_keys() { return lost; }
bool last_key_taken(std::uint16_t *word) {
  if (last_taken < 0) return false;
  *word = static_cast<std::uint16_t>(last_taken);
  return true;
}
keys::KeyBuffer &key_buffer() { return key_words; }
KeyMoment key_moment() { return KeyMoment{key_words, lost, last_taken, polled_frame}; }
void resume_keys(const KeyMoment &m) {
  key_words = m.buffer;
  lost = m.lost;
  last_taken = m.last_taken;
  polled_frame = m.polled_frame;
}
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
