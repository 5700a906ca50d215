// The PC keyboard buffer: a ring of 16 slots that holds 15 key words, oldest
// first; a key typed while it is full is dropped.
#pragma once

#include <stdint.h>

namespace keys {

struct KeyBuffer {
  static constexpr int kSlots = 16;
  uint16_t words[kSlots];
  int head = 0;  // next word to take
  int tail = 0;  // next free slot

  bool empty() const { return head == tail; }
  bool full() const { return (tail + 1) % kSlots == head; }
  int size() const { return (tail - head + kSlots) % kSlots; }

  // false when the word was dropped
  bool put(uint16_t word) {
    if (full()) return false;
    words[tail] = word;
    tail = (tail + 1) % kSlots;
    return true;
  }
  uint16_t peek() const { return empty() ? 0 : words[head]; }
  uint16_t take() {
    if (empty()) return 0;
    uint16_t w = words[head];
    head = (head + 1) % kSlots;
    return w;
  }
  void clear() { head = tail = 0; }
};

}  // namespace keys
