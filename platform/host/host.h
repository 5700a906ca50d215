// What the in-memory graphics layer offers to back-ends, tools and tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host/display.h"
#include "platform/keyboard/buffer.h"

namespace host {

// The next initgraph uses this back-end instead of detecting one.
void use_display(std::unique_ptr<Display> display);

const std::uint8_t *page_pixels(int page);

// The rows drawn or cleared on each page since the last call, 1 a row
// (page 0's, then page 1's), and forgotten then: a display that keeps a copy
// of what it shows need compare no other row of a page with it.
void take_touched_rows(std::uint8_t (*rows)[kHeight]);

// Types a key word into the buffer; false when the buffer was full and the
// key is dropped, as on a PC. The displays type what the user types here.
bool type_key(std::uint16_t word);
// While held, type_key ignores the user's keys (a script is playing) but
// Esc, which ends the program as closing the window does.
void hold_live_keys(bool held);
// A key word of a script a tool plays: typed even while live keys are held.
bool type_script_key(std::uint16_t word);
keys::KeyBuffer &key_buffer();
// An empty buffer for a fresh adapter, nothing delivered yet.
void reset_keys();
// Keys lost to a full buffer so far; the last word the program took, as it
// read it (false before the first).
std::int64_t lost_keys();
bool last_key_taken(std::uint16_t *word);

// Async-signal-safe: the program ends cleanly (display given back, status 0)
// at its next key or page call.
void request_quit();
bool quit_requested();

// Between the layer's graphics and keyboard halves: the display delivers
// what was typed; a requested quit ends the program (display given back,
// status 0).
void poll_display();
void end_if_quit_requested();

}  // namespace host
