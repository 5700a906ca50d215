// Kept apart from the tests: the X headers' macros clash with the test framework's names.
#pragma once

namespace reliability {

// X protocol errors of this process's own connections no longer end it.
void ignore_x_errors();

}  // namespace reliability
