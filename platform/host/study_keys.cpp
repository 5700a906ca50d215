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

bool gate_key(StudyAction action, StudyKey *key) {
  switch (action) {
    case StudyAction::pause: *key = StudyKey::pause; return true;
    case StudyAction::step: *key = StudyKey::step; return true;
    case StudyAction::slower: *key = StudyKey::slower; return true;
    case StudyAction::faster: *key = StudyKey::faster; return true;
    case StudyAction::none:
    case StudyAction::overlay: return false;
  }
  return false;
}

}  // namespace host
