// The study tools' keys, for a display that knows a key's place and its
// modifiers. None is a key the program could read: Pause and Scroll Lock,
// which the BIOS never puts into its buffer, and F11 and F12 with a modifier
// and Alt with the grey cursor keys, which the program's keyboard read
// passes over.
#pragma once

#include <cstdint>

#include "platform/host/study_action.h"
#include "platform/keyboard/key_policy.h"

namespace host {

// Pause or Alt+F11: pause; Scroll Lock, Alt+F12 or Alt+Right: one frame;
// Ctrl+F11 and Ctrl+F12: the pace halved and doubled; Shift+F11: the overlay
// shown or hidden. Ctrl+Pause stays the break key. The moves through the
// history: Alt+Left one frame back (held, rewinding), Alt+PgUp and Alt+PgDn
// 70 frames back and on, Alt+Home the start, Alt+End the last frame reached,
// Alt+Insert a frame by its number.
StudyAction study_action(keys::Place place, const keys::Modifiers &m);

}  // namespace host
