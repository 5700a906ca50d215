/*
 * Maps a key's place and modifiers to a study action, none when the combination has no study use.
 * Pause, Scroll Lock, F11 and F12 are settled first; the cursor block counts only with Alt.
 */
#include "platform/host/study_keys.h"

namespace host {

StudyAction study_action(keys::Place place, const keys::Modifiers &m) {
  using keys::Place;
  const bool shift_only = m.shift && !m.ctrl && !m.alt && !m.alt_graph;
  switch (place) {
    case Place::pause: return m.ctrl ? StudyAction::none : StudyAction::pause;
    case Place::scroll_lock: return StudyAction::step;
    case Place::f11:
      if (m.alt_chord()) return StudyAction::pause;
      if (m.ctrl_chord()) return StudyAction::slower;
      // Plain F11 gives none, so it stays a key for the program.
      return shift_only ? StudyAction::overlay : StudyAction::none;
    case Place::f12:
      if (m.alt_chord()) return StudyAction::step;
      return m.ctrl_chord() ? StudyAction::faster : StudyAction::none;
    default: break;
  }
  // Alt with the grey cursor block: words the program's read passes over.
  if (!m.alt_chord()) return StudyAction::none;
  switch (place) {
    // Held down, study_press turns this into rewind at each repeat.
    case Place::left: return StudyAction::back_one;
    case Place::right: return StudyAction::step;
    case Place::page_up: return StudyAction::back_second;
    case Place::page_down: return StudyAction::forward_second;
    case Place::home: return StudyAction::to_start;
    case Place::end: return StudyAction::to_last;
    case Place::insert: return StudyAction::to_frame;
    default: return StudyAction::none;
  }
}

}  // namespace host
