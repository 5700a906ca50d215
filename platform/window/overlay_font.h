// The overlay's font: DejaVu Sans Mono (Debian's fonts-dejavu-core), or the
// TrueType file that EGASCENE_FONT names, made into glyphs once per size.
#pragma once

#include <string>

#include "platform/window/overlay_panel.h"

namespace window {

// Glyphs `advance` pixels wide (or as near as the font's sizes come, never
// wider); false, with why in *why, when the font cannot be had.
bool load_glyphs(int advance, Glyphs *glyphs, std::string *why);
// The font renderer given back.
void release_fonts();

}  // namespace window
