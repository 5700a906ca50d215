// Any bytes from a terminal, arriving in reads of any sizes: the keys are
// those of the same bytes read as the buffer takes them, and every decode
// takes no more than it holds and, once input has settled, at least a byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

void fail(const char *why) {
  std::fprintf(stderr, "key input: %s\n", why);
  std::abort();
}

struct Key {
  std::uint16_t word;
  host::StudyAction study;
};

// The keys of bytes[0..n) read in pieces of the sizes `next_size` gives.
template <typename NextSize>
std::vector<Key> keys_of(const std::uint8_t *bytes, std::size_t n, NextSize next_size) {
  terminal::KeyInput input;
  std::vector<Key> keys;
  auto take = [&](const terminal::DecodedKey &k) {
    if (k.length == 0) fail("a key of no bytes");
    keys.push_back({k.word, k.study});
  };
  for (std::size_t at = 0; at < n;) {
    std::size_t want = next_size();
    while (want > 0 && at < n) {
      std::size_t piece = want < input.room() ? want : input.room();
      if (piece > n - at) piece = n - at;
      if (piece == 0) fail("a full buffer that decoding did not empty");
      std::memcpy(input.free_space(), bytes + at, piece);
      input.added(piece);
      at += piece;
      want -= piece;
      input.decode(false, take);
    }
  }
  input.decode(true, take);
  if (input.pending() != 0) fail("bytes left once input settled");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the pieces; the rest is what the terminal sent.
  std::uint32_t state = data[0] * 2654435761u + 1;
  const std::uint8_t *bytes = data + 1;
  const std::size_t n = size - 1;

  // Every prefix of the first key: never more than it holds; settled, at
  // least one byte.
  for (std::size_t m = 0; m <= n && m <= terminal::kMaxStringBytes + 1; m++) {
    for (bool settled : {false, true}) {
      const terminal::DecodedKey k = terminal::decode_key(bytes, m, settled);
      if (k.length > m) fail("a key longer than the bytes it was given");
      if (settled && m > 0 && k.length == 0) fail("settled input left waiting");
    }
  }
  const std::vector<Key> whole = keys_of(bytes, n, [] { return std::size_t{1} << 20; });
  const std::vector<Key> cut = keys_of(bytes, n, [&] {
    state = state * 1103515245u + 12345u;
    return std::size_t{1} + (state >> 16) % 300;
  });
  if (whole.size() != cut.size()) fail("reads cut elsewhere give another number of keys");
  for (std::size_t i = 0; i < whole.size(); i++)
    if (whole[i].word != cut[i].word || whole[i].study != cut[i].study) fail("reads cut elsewhere give another key");
  return 0;
}
