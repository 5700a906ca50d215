// The history of a run: the whole state at the flip of every K-th frame and
// every key typed with the frame whose key step first saw it. Any frame
// since the start is reached by putting the run back at the nearest snapshot
// before it and running the frames between with the keys they had: the
// program is deterministic, its state is the world's variables, the key
// buffer and the two pages, and the pages are drawn again from black in the
// last two frames run (every frame clears the page it draws on, so nothing
// older shows). The snapshots live in a ring of fixed size, allocated once;
// when it is full the older half is thinned to every other snapshot, so the
// memory stays bounded however long the run, and only reaching far back
// costs more frames. The keys are never thinned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/hooks.h"
#include "platform/host/travel.h"
#include "world/variables.h"

namespace session {

inline constexpr std::size_t kWorldBytes = [] {
  std::size_t n = 0;
  for (const world::Variable &v : world::kVariables) n += v.bytes;
  return n;
}();

struct Snapshot {
  std::int64_t flip;        // graph::flips() at the flip: the frame about to begin
  std::int64_t first_key;   // the index of the first key of that frame or later
  std::int64_t mark;        // the session's own (the live trace's length)
  graph::Moment graphics;
  host::KeyMoment keys;
  unsigned char world[kWorldBytes];
};

struct Key {
  std::uint32_t frame;  // a recording ends at replay::kMaxFrames, below 2^32
  std::uint16_t word;
};

// Keys of a frame typed before its flip (before the first frame, while the
// mode was set): already in the buffer there, the last ones put.
struct EarlyKeys {
  std::int64_t first = -1;  // the index of the first of them; -1: none
  int kept = 0;
  std::int64_t lost = 0;
};

class History {
 public:
  // Every `interval` frames a snapshot, at most `snapshots` of them; at
  // most `keys` keys (past that the history stops growing). Null when the
  // memory cannot be had.
  static std::unique_ptr<History> make(std::int64_t interval, std::size_t snapshots, std::size_t keys);

  std::int64_t interval() const { return interval_; }
  // The bytes it holds at most.
  std::size_t bound_bytes() const;

  // At the flip that begins frame `flip`, before its keys: kept when it is
  // one of the interval's, with the buffer as it was before its keys.
  void at_flip(std::int64_t flip, std::int64_t mark, const EarlyKeys &early = EarlyKeys{});
  // A key typed for `frame`, never before the last one's.
  bool add_key(std::int64_t frame, std::uint16_t word);
  bool full() const { return full_; }

  // The latest snapshot at or before `flip`; null when none (before the
  // first flip).
  const Snapshot *before(std::int64_t flip) const;
  // The run put back at `s`: world, keyboard, graphics (pages black).
  static void restore(const Snapshot &s);

  // Frames after `flip` forgotten: snapshots of later flips, and keys of
  // frame `keys_from` and later.
  void truncate(std::int64_t flip, std::int64_t keys_from);

  std::int64_t key_count() const { return static_cast<std::int64_t>(key_count_); }
  const Key &key(std::int64_t i) const { return keys_[static_cast<std::size_t>(i)]; }
  std::size_t snapshot_count() const { return count_; }
  std::int64_t first_flip() const { return count_ ? ring_[0].flip : 0; }

 private:
  void take(std::int64_t flip, std::int64_t mark, const EarlyKeys &early);
  void thin();

  std::int64_t interval_;
  std::size_t capacity_;
  History(std::int64_t interval, std::size_t snapshots, std::size_t keys);
  struct Free {
    void operator()(void *p) const;
  };
  // Both allocated once, untouched memory until used.
  std::unique_ptr<Snapshot[], Free> ring_;  // oldest first
  std::size_t count_ = 0;
  std::unique_ptr<Key[], Free> keys_;
  std::size_t key_count_ = 0;
  std::size_t key_capacity_;
  bool full_ = false;
};

}  // namespace session
