// Writes the replay key script of one soak run: FRAMES frames of the seeded
// random key stream, 20 frames without keys (the buffer empties), then Esc.
//   egascene-soak-script SEED FRAMES
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/key_stream.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: egascene-soak-script SEED FRAMES\n", stderr);
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long long frames = std::strtoll(argv[2], nullptr, 10);
  reliability::KeyStream stream(seed);
  long long idle = 0;
  auto flush_idle = [&idle] {
    if (idle > 0) std::printf("wait:%lld\n", idle);
    idle = 0;
  };
  for (long long f = 0; f < frames; f++) {
    std::uint16_t words[reliability::KeyStream::kMaxBurst];
    int n = stream.next_frame(words);
    if (n == 0) {
      idle++;
      continue;
    }
    flush_idle();
    if (n == 1) {
      std::printf("0x%04X\n", words[0]);
      continue;
    }
    std::fputc('{', stdout);
    for (int i = 0; i < n; i++) std::printf(i ? " 0x%04X" : "0x%04X", words[i]);
    std::fputs("}\n", stdout);
  }
  flush_idle();
  std::puts("wait:20\nEsc");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
