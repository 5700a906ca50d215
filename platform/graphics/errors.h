// The start-up failure texts. Shared by every build.
#pragma once

#include <stdint.h>

namespace graph::errors {

// The text for `code`; `driver_file` names the file in the texts that need it.
// The result stays valid until the next call.
const char *message(int16_t code, const char *driver_file);

}  // namespace graph::errors
