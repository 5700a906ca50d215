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
      return shift_only ? StudyAction::overlay : StudyAction::none;
    case Place::f12:
      if (m.alt_chord()) return StudyAction::step;
      return m.ctrl_chord() ? StudyAction::faster : StudyAction::none;
    default: return StudyAction::none;
  }
}

}  // namespace host
