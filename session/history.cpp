/*
 * Records a run as periodic snapshots and a list of keys, and puts the program's state back from a
 * snapshot. at_flip() chooses the frames to keep, take() fills the next slot, and before() finds
 * the snapshot to hand to restore(). Snapshots stay in rising order of flip, which the search in
 * before() relies on. truncate() cuts the ends of both arrays so that recording can go on from an
 * earlier frame.
 */
#include "session/history.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/host/host.h"

namespace session {

// With fewer than 4 snapshots thin() would free no slot. One key is allocated even for 0, because
// calloc may return null for no bytes and make() takes null as failure.
History::History(std::int64_t interval, std::size_t snapshots, std::size_t keys)
    : interval_(interval < 1 ? 1 : interval),
      capacity_(snapshots < 4 ? 4 : snapshots),
      ring_(static_cast<Snapshot *>(std::calloc(capacity_, sizeof(Snapshot)))),
      keys_(static_cast<Key *>(std::calloc(keys < 1 ? 1 : keys, sizeof(Key)))),
      key_capacity_(keys) {}

std::unique_ptr<History> History::make(std::int64_t interval, std::size_t snapshots, std::size_t keys) {
  std::unique_ptr<History> h(new (std::nothrow) History(interval, snapshots, keys));
  if (!h || !h->ring_ || !h->keys_) return nullptr;
  return h;
}

void History::Free::operator()(void *p) const { std::free(p); }

std::size_t History::bound_bytes() const { return capacity_ * sizeof(Snapshot) + key_capacity_ * sizeof(Key); }

void History::at_flip(std::int64_t flip, std::int64_t mark, const EarlyKeys &early) {
  // An interval of 100 keeps flips 1, 101, 201.
  if ((flip - 1) % interval_ == 0) take(flip, mark, early);
}

void History::take(std::int64_t flip, std::int64_t mark, const EarlyKeys &early) {
  // Frames run again after a restore() arrive here with flips already held; ignoring them keeps
  // the order.
  if (count_ && ring_[count_ - 1].flip >= flip) return;
  if (count_ == capacity_) thin();
  Snapshot &s = ring_[count_++];
  s.flip = flip;
  s.first_key = key_count();
  s.mark = mark;
  s.graphics = graph::moment();
  s.keys = host::key_moment();
  if (early.first >= 0) {
    s.first_key = early.first;
    // Takes the early keys back out of the saved buffer; adding kSlots keeps the index from going
    // negative after a wrap.
    s.keys.buffer.tail = (s.keys.buffer.tail - early.kept + keys::KeyBuffer::kSlots) % keys::KeyBuffer::kSlots;
    s.keys.lost -= early.lost;
  }
  unsigned char *to = s.world;
  for (const world::Variable &v : world::kVariables) {
    std::memcpy(to, v.address, v.bytes);
    to += v.bytes;
  }
}

// The older half keeps every other snapshot, the first (the start) always.
void History::thin() {
  // With 8 held, indices 0, 2, 4, 5, 6 and 7 remain.
  const std::size_t half = capacity_ / 2;
  std::size_t to = 1;
  for (std::size_t from = 2; from < half; from += 2) ring_[to++] = ring_[from];
  for (std::size_t from = half; from < count_; from++) ring_[to++] = ring_[from];
  count_ = to;
}

bool History::add_key(std::int64_t frame, std::uint16_t word) {
  if (full_ || key_count_ == key_capacity_ || frame > UINT32_MAX) {
    // Latched until truncate(), so no later key is stored after a refused one.
    full_ = true;
    return false;
  }
  keys_[key_count_++] = Key{static_cast<std::uint32_t>(frame), word};
  return true;
}

const Snapshot *History::before(std::int64_t flip) const {
  std::size_t lo = 0, hi = count_;  // the first with a later flip, by halves
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (ring_[mid].flip <= flip) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // For flips 1, 101, 201 and a request for 150, lo ends at 2 and the result is 101. It points
  // into ring_, where thinning may overwrite it.
  return lo == 0 ? nullptr : &ring_[lo - 1];
}

void History::restore(const Snapshot &s) {
  const unsigned char *from = s.world;
  for (const world::Variable &v : world::kVariables) {
    std::memcpy(v.address, from, v.bytes);
    from += v.bytes;
  }
  host::resume_keys(s.keys);
  graph::resume(s.graphics);
}

void History::truncate(std::int64_t flip, std::int64_t keys_from) {
  while (count_ && ring_[count_ - 1].flip > flip) count_--;
  while (key_count_ && static_cast<std::int64_t>(keys_[key_count_ - 1].frame) >= keys_from) key_count_--;
  full_ = false;
}

}  // namespace session
