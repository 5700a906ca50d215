// The measured pace: frames per second over the last two seconds.
#include <gtest/gtest.h>

#include "platform/host/study.h"

namespace {

using host::PaceMeter;
using namespace std::chrono;

TEST(PaceMeter, MeasuresTheRateOfTheRecentFramesOnly) {
  PaceMeter meter;
  const auto t0 = PaceMeter::Clock::now();
  EXPECT_EQ(meter.fps(t0), 0) << "nothing measured yet";
  auto at = [t0](double s) { return t0 + duration_cast<PaceMeter::Clock::duration>(duration<double>(s)); };
  for (int i = 0; i <= 70; i++) meter.frame_begins(at(i / 70.0));
  EXPECT_NEAR(meter.fps(at(1.0)), 70, 0.01);
  // Held for three seconds: nothing recent to measure.
  EXPECT_EQ(meter.fps(at(4.0)), 0);
  // Two frames after the hold: their own rate, not one stretched over the hold.
  meter.frame_begins(at(4.0));
  meter.frame_begins(at(4.0 + 1 / 35.0));
  EXPECT_NEAR(meter.fps(at(4.05)), 35, 0.01);
}

TEST(PaceMeter, OneFramePerSecondIsMeasured) {
  PaceMeter meter;
  const auto t0 = PaceMeter::Clock::now();
  for (int i = 0; i < 3; i++) meter.frame_begins(t0 + seconds(i));
  EXPECT_NEAR(meter.fps(t0 + milliseconds(2500)), 1, 1e-9);
}

TEST(PaceMeter, MoreFramesThanItKeepsStillMeasureTheRate) {
  PaceMeter meter;
  const auto t0 = PaceMeter::Clock::now();
  for (int i = 0; i < 5000; i++) meter.frame_begins(t0 + microseconds(200 * i));  // 5000 frames/s
  EXPECT_NEAR(meter.fps(t0 + seconds(1)), 5000, 1);
}

}  // namespace
