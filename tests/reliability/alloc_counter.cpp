/*
 * Counts heap allocations by standing in front of the allocator. The wrapped C functions and the
 * replaced operators new each call note(), which adds one while armed, then go on to the real
 * allocator. The operators call __real_malloc directly, so a new is counted once and not again by
 * the malloc wrapper.
 */
#include "tests/reliability/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
void *__real_malloc(std::size_t);
void *__real_calloc(std::size_t, std::size_t);
void *__real_realloc(void *, std::size_t);
void *__real_aligned_alloc(std::size_t, std::size_t);
int __real_posix_memalign(void **, std::size_t, std::size_t);
}

namespace {

// Both are constant-initialised, so an operator new that runs during static initialisation already
// finds them valid.
std::atomic<bool> armed{false};
std::atomic<std::int64_t> count{0};

void note() {
  if (armed.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}

void *checked(void *p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace alloc_counter {

// The count is cleared before counting starts, so no allocation noted after arming is wiped out.
void arm() {
  count = 0;
  armed = true;
}

std::int64_t disarm() {
  armed = false;
  return count.load();
}

}  // namespace alloc_counter

// The link passes these through --wrap: calls from our own objects land here.
extern "C" {
// Requests are counted before they are made, so a failed one counts too, as does a realloc that
// stays in place.
void *__wrap_malloc(std::size_t n) { note(); return __real_malloc(n); }
void *__wrap_calloc(std::size_t k, std::size_t n) { note(); return __real_calloc(k, n); }
void *__wrap_realloc(void *p, std::size_t n) { note(); return __real_realloc(p, n); }
void *__wrap_aligned_alloc(std::size_t a, std::size_t n) { note(); return __real_aligned_alloc(a, n); }
int __wrap_posix_memalign(void **p, std::size_t a, std::size_t n) { note(); return __real_posix_memalign(p, a, n); }
}

// Every operator new of the process, the standard library's included.
void *operator new(std::size_t n) { note(); return checked(__real_malloc(n ? n : 1)); }
// Size 0 becomes 1 because malloc(0) may return null, which checked() would turn into bad_alloc.
void *operator new[](std::size_t n) { note(); return checked(__real_malloc(n ? n : 1)); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { note(); return __real_malloc(n ? n : 1); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { note(); return __real_malloc(n ? n : 1); }
void *operator new(std::size_t n, std::align_val_t a) {
  note();
  void *p = nullptr;
  // posix_memalign reports failure by its return value, and its blocks can go to free().
  if (__real_posix_memalign(&p, static_cast<std::size_t>(a), n ? n : 1) != 0) throw std::bad_alloc();
  return p;
}
// Forwards without its own note(), or each call would count twice.
void *operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// Every operator new above takes memory that free() accepts, so size and alignment are not needed.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
