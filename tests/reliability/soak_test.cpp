// The soak in this process: seeded random key streams through the program's
// own frame loop. After start-up no frame allocates, the resident memory
// does not grow, and no value of the world becomes infinite or NaN.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "tests/reliability/alloc_counter.h"
#include "tests/reliability/frame_runner.h"
#include "tests/reliability/key_stream.h"
#include "world/world.h"

namespace {

using reliability::KeyStream;

// Resident anonymous memory in kB: the heap, the stack and the static data,
// not the program's code paged in as new paths run. Read without the C
// library's buffered files, which allocate.
long resident_anon_kb() {
  char text[4096] = {};
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  const char *at = std::strstr(text, "RssAnon:");
  return at ? std::strtol(at + 8, nullptr, 10) : -1;
}

bool world_is_finite() {
  using namespace world;
  const double values[] = {view_direction, view_angle, viewpointx, viewpointy, viewpointz, sr1, cr1,
                           rx, ry, cursorx, cursory, cursorz, cursor_direction, world::time};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  for (const auto &row : object1)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

class Soak : public reliability::FrameHook {
 public:
  Soak(std::uint32_t seed, std::int64_t frames, std::int64_t allocate_at = 0)
      : keys_(seed), frames_(frames), allocate_at_(allocate_at) {}

  void at_frame_start(std::int64_t k) override {
    if (k == 1) alloc_counter::arm();  // start-up is over
    if (k == kSettled) settled_kb_ = resident_anon_kb();
    if (k == allocate_at_) {
      static void *volatile kept;
      kept = std::malloc(16);
      std::free(kept);
      int *volatile n = new int(1);
      delete n;
    }
    if (!world_is_finite() && first_non_finite_ == 0) first_non_finite_ = k;
    std::uint16_t words[KeyStream::kMaxBurst];
    int n = keys_.next_frame(words);
    for (int i = 0; i < n; i++) host::type_key(words[i]);
    typed_ += n;
    if (k == frames_) {
      allocations_ = alloc_counter::disarm();
      final_kb_ = resident_anon_kb();
    }
  }

  static constexpr std::int64_t kSettled = 1000;
  std::int64_t allocations_ = -1, first_non_finite_ = 0, typed_ = 0;
  long settled_kb_ = -1, final_kb_ = -1;

 private:
  KeyStream keys_;
  std::int64_t frames_, allocate_at_;
};

TEST(Soak, NoFrameAllocatesMemoryStaysFlatValuesStayFinite) {
  constexpr std::int64_t kFrames = 60'000;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    Soak soak(seed, kFrames);
    auto r = reliability::run_program(kFrames, soak);
    alloc_counter::disarm();
    ASSERT_EQ(r.frames, kFrames);
    EXPECT_GT(soak.typed_, kFrames / 3) << "seed " << seed;
    EXPECT_EQ(soak.allocations_, 0) << "seed " << seed;
    EXPECT_EQ(soak.first_non_finite_, 0) << "seed " << seed;
    EXPECT_GT(soak.settled_kb_, 0);
    EXPECT_EQ(soak.final_kb_, soak.settled_kb_) << "seed " << seed << ": resident anonymous kB at frame "
                                                       << Soak::kSettled << " and at the last frame";
  }
}

// The count sees an allocation made inside a frame, by operator new and by
// malloc alike: a zero above means none happened, not that none was seen.
TEST(Soak, AnAllocationInsideAFrameIsCounted) {
  Soak soak(4, 2000, 500);
  reliability::run_program(2000, soak);
  alloc_counter::disarm();
  EXPECT_EQ(soak.allocations_, 2);
}

}  // namespace
