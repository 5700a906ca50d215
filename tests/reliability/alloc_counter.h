// Counts heap allocations made anywhere in this process while armed: every
// operator new, and every malloc, calloc, realloc and aligned allocation made
// by the code linked into the test binary (the link wraps those calls).
#pragma once

#include <cstdint>

namespace alloc_counter {

void arm();
// The count since arm(); stops counting.
std::int64_t disarm();

}  // namespace alloc_counter
