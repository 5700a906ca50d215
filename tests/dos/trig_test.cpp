// The DOS build's sine and cosine, run on the host: the same doubles as the
// host's libm for every angle the program can produce, and correctly rounded
// against an 80-bit reference wherever that reference decides the rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "platform/runtime/trig.h"

namespace {

// Every value a camera angle or the heading can take: start values, steps of
// the 32-bit 0.2 either way, and the resets to 0 and to the 32-bit 6.28 (the
// unwrapped values are projected too, before the frame's wrap).
std::set<float> reachable_angles() {
  const float step = 0.2f;
  std::set<float> wrapped, all;
  std::vector<float> todo = {4.5f, 6.2f, 0.0f};
  for (float v : todo) wrapped.insert(v);
  while (!todo.empty()) {
    float v = todo.back();
    todo.pop_back();
    for (float w : {v + step, v - step}) {
      all.insert(w);
      float x = w;
      if (static_cast<double>(x) > 6.28) x = 0;
      if (x < 0) x = 6.28f;
      if (wrapped.insert(x).second) todo.push_back(x);
    }
  }
  all.insert(wrapped.begin(), wrapped.end());
  return all;
}

TEST(DosTrig, EqualsHostLibmOnEveryAngleTheProgramUses) {
  std::set<float> angles = reachable_angles();
  ASSERT_GT(angles.size(), 100u);  // the walk really ran
  for (float a : angles) {
    double x = a;
    EXPECT_EQ(runtime::sine(x), std::sin(x)) << std::hexfloat << x;
    EXPECT_EQ(runtime::cosine(x), std::cos(x)) << std::hexfloat << x;
  }
  for (double x : {0.17453, -0.17453}) {  // the rotation constants
    EXPECT_EQ(runtime::sine(x), std::sin(x));
    EXPECT_EQ(runtime::cosine(x), std::cos(x));
  }
}

// The correctly rounded double, when the 80-bit result (good to about 2^-63
// relative) is far enough from the midpoint between two doubles to decide it.
bool decided_rounding(long double reference, double *rounded) {
  double d = static_cast<double>(reference);
  double other = reference > d ? std::nextafter(d, INFINITY) : std::nextafter(d, -INFINITY);
  long double midpoint = (static_cast<long double>(d) + other) / 2;
  long double margin = std::fabs(reference) * 0x1p-58L;
  if (std::fabs(reference - midpoint) < margin) return false;
  *rounded = d;
  return true;
}

TEST(DosTrig, CorrectlyRoundedWhereAnExtendedReferenceDecides) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> wide(-1000.0, 1000.0), near(-8.0, 8.0);
  long checked = 0;
  for (int i = 0; i < 400000; i++) {
    double x = i % 2 ? wide(random) : near(random);
    double expected;
    if (decided_rounding(sinl(x), &expected)) {
      EXPECT_EQ(runtime::sine(x), expected) << std::hexfloat << x;
      checked++;
    }
    if (decided_rounding(cosl(x), &expected)) {
      EXPECT_EQ(runtime::cosine(x), expected) << std::hexfloat << x;
      checked++;
    }
  }
  EXPECT_GT(checked, 700000);
}

TEST(DosTrig, NearMultiplesOfHalfPiAndAtTheEdges) {
  // Arguments next to k pi/2, where the reduction cancels most bits.
  for (int k = -8; k <= 8; k++) {
    double x = k * 1.5707963267948966;
    for (int ulps = -3; ulps <= 3; ulps++) {
      double y = x;
      for (int u = 0; u < (ulps < 0 ? -ulps : ulps); u++) y = std::nextafter(y, ulps < 0 ? -INFINITY : INFINITY);
      double expected;
      if (decided_rounding(sinl(y), &expected)) {
        EXPECT_EQ(runtime::sine(y), expected) << std::hexfloat << y;
      }
      if (decided_rounding(cosl(y), &expected)) {
        EXPECT_EQ(runtime::cosine(y), expected) << std::hexfloat << y;
      }
    }
  }
  EXPECT_TRUE(std::signbit(runtime::sine(-0.0)));
  EXPECT_EQ(runtime::sine(0x1p-30), 0x1p-30);
  EXPECT_EQ(runtime::cosine(0x1p-30), 1.0);
  EXPECT_TRUE(std::isnan(runtime::sine(INFINITY)));
  EXPECT_TRUE(std::isnan(runtime::cosine(-INFINITY)));
  EXPECT_TRUE(std::isnan(runtime::sine(NAN)));
  // Beyond the accurate range the result is still a sine: within [-1, 1].
  for (double x : {1e7, -3e12, 1e300}) {
    EXPECT_LE(std::fabs(runtime::sine(x)), 1.0);
    EXPECT_LE(std::fabs(runtime::cosine(x)), 1.0);
  }
}

}  // namespace
