// Bytes from a terminal's keyboard turned into the key words a PC gives.
// Pure: the display feeds it what it has read and types what comes out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/study_keys.h"

namespace terminal {

// How long a lone Esc byte waits for the rest of a sequence before it counts
// as the Esc key. Terminals send a sequence in one burst, so a short wait
// tells the two apart without making Esc feel slow.
inline constexpr int kEscWaitMs = 40;

// The longest string a terminal sends (OSC, DCS, APC, PM, SOS) that is
// dropped whole; the display's input buffer holds at least this much.
inline constexpr std::size_t kMaxStringBytes = 256;

// The largest number a key sequence may hold; one with a larger number is
// dropped whole, never wrapped into another key's.
inline constexpr int kMaxSequenceNumber = 9999;

struct DecodedKey {
  std::size_t length;  // bytes taken; 0: the bytes are the start of a sequence, wait for more
  std::uint16_t word;  // the key word, 0 when the bytes make no PC key (they are dropped)
  // F11 and F12, which the program never reads, are the study tools' keys:
  // alone or with Alt, F11 pauses and F12 steps; with Ctrl they halve and
  // double the pace, and Shift+F11 shows the overlay. Then `word` is 0.
  host::StudyAction study = host::StudyAction::none;
};

// Decodes the first key in bytes[0..n). `settled` says no more bytes came for
// kEscWaitMs: an unfinished sequence is then taken for what it is, a lone
// Esc or an Alt key. Never takes more than n bytes; takes at least one byte
// whenever n > 0 and `settled`.
DecodedKey decode_key(const std::uint8_t *bytes, std::size_t n, bool settled);

// The bytes read from the terminal and not yet decoded: a stream, whatever
// the reads that brought it. A key cut by a read is completed by the next
// read; only a settled input ends what waits.
class KeyInput {
 public:
  std::uint8_t *free_space() { return bytes_ + pending_; }
  std::size_t room() const { return sizeof bytes_ - pending_; }
  void added(std::size_t n) { pending_ += n; }
  std::size_t pending() const { return pending_; }
  void clear() { pending_ = 0; }

  // Gives `on_key` every key complete in the bytes held, and with `settled`
  // what waits too, until `stop` (when given) says the rest waits. A full
  // buffer never stalls the stream: no key waits on more bytes than it
  // holds, so when full, what it holds is settled.
  template <typename OnKey>
  void decode(bool settled, OnKey &&on_key, bool (*stop)() = nullptr) {
    std::size_t at = 0;
    while (at < pending_ && !(stop && stop())) {
      DecodedKey key = decode_key(bytes_ + at, pending_ - at, settled || (at == 0 && room() == 0));
      if (key.length == 0) break;
      on_key(key);
      at += key.length;
    }
    for (std::size_t k = at; k < pending_; k++) bytes_[k - at] = bytes_[k];
    pending_ -= at;
  }

 private:
  std::uint8_t bytes_[kMaxStringBytes];
  std::size_t pending_ = 0;
};

}  // namespace terminal
