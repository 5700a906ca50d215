// What the fault tests share: the pauses they take between a run's moments,
// and what they expect of a program its user ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/reliability/child.h"

namespace reliability {

inline void sleep_ms(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

// Ended by its user: in time, by exit, status 0, nothing printed.
inline void expect_clean_end(const Outcome &o, const std::string &what) {
  EXPECT_FALSE(o.timed_out) << what;
  EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.signal;
  EXPECT_EQ(o.status, 0) << what;
  EXPECT_EQ(o.out, "") << what;
  EXPECT_EQ(o.err, "") << what;
}

}  // namespace reliability
