/*
 * Checks the number writers by round trip: each value is appended to an empty string and read back
 * by a separate JSON parser. Finite values must return bit for bit; NaN and the infinities need
 * only leave valid JSON.
 */
#include "session/trace_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Each written number must read back, as a JSON number, to the same bits.
TEST(TraceNumbers, FloatsReadBackExactly) {
  // 16777217 needs 25 significant bits, so as a float the literal is already 16777216.
  const float cases[] = {6.2f, 4.5f, 6.28f, 0.1f, -39.9135513f, 1.0f / 3.0f, FLT_MIN, FLT_TRUE_MIN,
                         FLT_MAX, -0.0f, 1.4901161e-9f, 16777217.0f, 0.2f};
  for (float v : cases) {
    std::string text;
    replay::append_float(text, v);
    nlohmann::json j = nlohmann::json::parse(text);
    ASSERT_TRUE(j.is_number()) << text;
    // The text is rounded to double, then to float, and must still land on the starting value.
    float back = static_cast<float>(j.get<double>());
    // Bytes are compared because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
}

TEST(TraceNumbers, DoublesReadBackExactly) {
  const double cases[] = {std::sin(4.5), std::cos(4.5), 0.1, 1.0 / 3.0, DBL_MIN, DBL_TRUE_MIN,
                          DBL_MAX, -0.0, 0.98480826147497598, 5e-324, 123456789012345678.0};
  for (double v : cases) {
    std::string text;
    replay::append_double(text, v);
    nlohmann::json j = nlohmann::json::parse(text);
    ASSERT_TRUE(j.is_number()) << text;
    double back = j.get<double>();
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
}

TEST(TraceNumbers, NonFiniteValuesStayValidJson) {
  const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double v : cases) {
    std::string a, b;
    replay::append_double(a, v);
    replay::append_float(b, static_cast<float>(v));
    // JSON has no literal for NaN or infinity, so one written bare would make the array
    // unparsable.
    std::string doc = "[" + a + ", " + b + "]";
    EXPECT_TRUE(nlohmann::json::accept(doc)) << doc;
  }
}

}  // namespace
