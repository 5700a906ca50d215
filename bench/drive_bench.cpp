// The graphics calls of a drive, beside a memset of one page: 151 frames of
// the program's own loop, the cursor driving with the camera orbiting round
// it, recorded through the graphics hooks and replayed call for call (flip,
// clear, horizon, each polygon filled and outlined). The program's own
// arithmetic is not in this figure; BM_Frame has it. Two drives: slowly round
// the scene, its polygons large (about 20,000 pixels in 630 runs a frame), and
// past it (about 12,000 pixels in 435 runs).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/figures.h"
#include "bench/scene.h"
#include "platform/graphics/hooks.h"
#include "platform/graphics/services.h"
#include "platform/host/host.h"
#include "platform/graphics/raster.h"
#include "world/variables.h"

namespace {

constexpr int kFrames = 151;
constexpr std::uint16_t kUp = 0x4800, kF1 = 0x3B00;

struct Fill {
  std::int16_t pts[2 * graph::raster::kMaxPoints];
  int n, fill, outline;
};

struct Drive {
  std::vector<Fill> fills;
  std::vector<std::size_t> frame_start;  // kFrames + 1 entries
  int frame = 0;                         // the next to replay
};

struct Way {
  const char *name;
  int speed_ups;  // Up before the recording: 0.1 a frame each
};
const Way kWays[] = {{"round", 3}, {"past", 12}};

class Recorder : public graph::Hooks {
 public:
  explicit Recorder(std::vector<Fill> *fills) : fills_(fills) {}
  void on_fill(const std::int16_t *pts, int n, int fill, int outline) override {
    Fill f{};
    f.n = n;
    std::memcpy(f.pts, pts, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(n));
    f.fill = fill;
    f.outline = outline;
    fills_->push_back(f);
  }

 private:
  std::vector<Fill> *fills_;
};

// Up `speed_ups` times, then F1 before every frame: 0.2 rad round the cursor
// a frame. The world is put back as it was, for the other figures.
Drive record(int speed_ups) {
  scene::start();
  std::vector<std::vector<unsigned char>> saved;
  for (const world::Variable &v : world::kVariables) {
    const auto *bytes = static_cast<const unsigned char *>(v.address);
    saved.emplace_back(bytes, bytes + v.bytes);
  }
  Drive d;
  Recorder recorder(&d.fills);
  for (int f = 0; f < speed_ups; f++) {
    host::type_key(kUp);
    scene::frames(1);
  }
  scene::watch(&recorder);
  for (int f = 0; f < kFrames; f++) {
    d.frame_start.push_back(d.fills.size());
    host::type_key(kF1);
    scene::frames(1);
  }
  d.frame_start.push_back(d.fills.size());
  scene::watch(nullptr);
  for (int i = 0; i < world::kVariableCount; i++)
    std::memcpy(world::kVariables[i].address, saved[i].data(), world::kVariables[i].bytes);
  return d;
}

// One frame of the drive, the next each time.
void replay_frame(Drive &d) {
  static int16_t page = 0;
  int frame = d.frame;
  setactivepage(page);
  setvisualpage(static_cast<int16_t>(1 - page));
  page = static_cast<int16_t>(1 - page);
  cleardevice();
  draw_horizon();
  for (std::size_t k = d.frame_start[frame]; k < d.frame_start[frame + 1]; k++) {
    const Fill &f = d.fills[k];
    setcolor(static_cast<int16_t>(f.outline));
    setfillstyle(SOLID_FILL, static_cast<int16_t>(f.fill));
    fillpoly(static_cast<int16_t>(f.n), f.pts);
  }
  d.frame = frame + 1 == kFrames ? 0 : frame + 1;
  benchmark::ClobberMemory();
}

const bool registered = [] {
  // The program stands at a page flip meanwhile: its drawing page and its fill
  // style (solid blue at the start of a frame) are put back after each batch.
  static int16_t program_page;
  static Drive drives[sizeof kWays / sizeof kWays[0]];
  for (std::size_t i = 0; i < sizeof kWays / sizeof kWays[0]; i++) {
    std::string name = std::string("BM_DriveFrame/") + kWays[i].name;
    Drive *d = &drives[i];
    int speed_ups = kWays[i].speed_ups;
    figures::add(name, {figures::times([d] { replay_frame(*d); }), 0,
                        [d, speed_ups] {
                          if (d->fills.empty()) *d = record(speed_ups);
                          scene::watch(nullptr);
                          program_page = static_cast<int16_t>(graph::active_page());
                        },
                        nullptr, [] {
                          setactivepage(program_page);
                          setfillstyle(SOLID_FILL, 1);
                        }});
    figures::compare(name, "BM_MemsetPage", figures::Per::call, 1.1);
  }
  return true;
}();

}  // namespace
