// The terminal taken over for the picture and given back exactly as it was:
// raw keyboard (signals kept, so Ctrl-C still ends the program cleanly), the
// alternate screen, no cursor. A crash or stop signal gives the terminal back
// before the signal does what it would have done; a terminal taken away (the
// program continued after any stop, modes changed by another program) is
// taken back. One session per process.
#pragma once

#include <termios.h>

#include <string_view>

namespace terminal {

// Takes the terminal of `in` (keys) and `out` (picture) over; `saved` is its
// state as found, and is what leave_session() restores. False when the mode
// cannot be set.
bool enter_session(int in, int out, const termios &saved);
// Gives the terminal back and removes the signal handlers; idempotent.
void leave_session();
bool in_session();
// Takes the terminal back where it was taken away: after the program was
// continued, however it was stopped, or when its modes are no longer those
// the session set. Call between frames; a redraw is then requested.
void hold_session();
// Writes `bytes` to the terminal, waiting while it takes nothing (output
// stopped, a frozen emulator, a reader that stopped reading) for as long as
// that lasts, but never past a quit request, so that SIGTERM and SIGHUP end
// the program whatever the terminal does. False when it gave up, the
// terminal is gone or no session is held.
bool send(std::string_view bytes);
// True once after the terminal changed size or was taken back: the screen
// must be measured and drawn afresh.
bool take_redraw_request();

}  // namespace terminal
