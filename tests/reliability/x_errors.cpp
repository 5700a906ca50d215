/*
 * Replaces Xlib's default handler, which ends the process, with a silent one.
 */
#include "tests/reliability/x_errors.h"

#include <X11/Xlib.h>

namespace reliability {
namespace {

int ignore(Display *, XErrorEvent *) { return 0; }

}  // namespace

void ignore_x_errors() { XSetErrorHandler(ignore); }

}  // namespace reliability
