// The signals a program on a POSIX system must answer.
#pragma once

#include <initializer_list>

namespace posix {

// Each of `signals` ends the program cleanly at its next key or page call
// (host::request_quit): the display given back, status 0.
void quit_on(std::initializer_list<int> signals);

// A closed or broken standard output must not kill the program before it can
// report its status: writes fail instead.
void ignore_broken_pipes();

}  // namespace posix
