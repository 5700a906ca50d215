// The browser build's start-up, what tools/egascene/main.cpp does for the
// host before the program's main: the study overlay's builder handed to the
// displays. The page starts the program's main itself.
#include "platform/host/overlay.h"
#include "study/overlay_builder.h"

namespace {

[[maybe_unused]] const bool builder_set = (host::overlay::set_builder(study::build_overlay), true);

}  // namespace
