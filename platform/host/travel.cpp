/*
 * Passes one asked move from the display to the traveller: ask_move stores it, a later ask
 * replacing an earlier one, and make_asked_move carries it out between frames.
 */
#include "platform/host/travel.h"

namespace host {
namespace {

Traveller *traveller = nullptr;
bool asked = false;
Move asked_move = Move::back_one;
std::int64_t asked_frame = 0;
bool frames_unseen = false;
std::int64_t moves = 0;
bool hold = false;

}  // namespace

void set_traveller(Traveller *t) {
  traveller = t;
  // A move asked of the former traveller is dropped.
  asked = false;
}

Extent history_extent() { return traveller ? traveller->extent() : Extent{}; }

void ask_move(Move move, std::int64_t frame) {
  if (!traveller) return;
  asked = true;
  asked_move = move;
  asked_frame = frame;
}

bool move_asked() { return asked; }

void frame_released(bool resumed) {
  if (traveller && !asked) traveller->released(resumed);
}

bool make_asked_move() {
  if (!asked) return false;
  // Cleared before the call, so that move_asked is already false while the traveller moves.
  asked = false;
  moves++;
  hold = true;
  return traveller && traveller->move(asked_move, asked_frame);
}

std::int64_t moves_made() { return moves; }

void keys_due(std::int64_t frame) {
  if (traveller) traveller->keys_due(frame);
}

void hold_next_page() { hold = true; }
// Reading clears the flag, so one request holds one page.
bool take_hold() {
  const bool was = hold;
  hold = false;
  return was;
}

void set_unseen(bool unseen) { frames_unseen = unseen; }
bool unseen() { return frames_unseen; }

}  // namespace host
