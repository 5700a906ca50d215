// The study tools' actions, whichever display's key asks for one, and where
// each goes: one row an action. The frame gate takes those that pause, step
// and pace the program; the others are the display's own (its overlay).
// Adding an action is one row here, its keys (platform/host/study_keys.h) and
// what its taker does with it.
#pragma once

#include <cstdint>

namespace host {

enum class StudyAction : std::uint8_t { none, pause, step, slower, faster, overlay };

struct StudyRoute {
  StudyAction action;
  bool to_gate;    // the frame gate's (FrameGate::press); else the display's own
  bool when_held;  // a key held down acts again at each repeat; else once a press
};

// In the order of the type, so that an action's row is found by its value.
inline constexpr StudyRoute kStudyRoutes[] = {
    {StudyAction::none, false, false},
    {StudyAction::pause, true, false},
    // Held down, the step key steps on; the others would toggle back and forth.
    {StudyAction::step, true, true},
    {StudyAction::slower, true, false},
    {StudyAction::faster, true, false},
    {StudyAction::overlay, false, false},
};

constexpr bool routes_in_order() {
  for (int i = 0; i < static_cast<int>(sizeof kStudyRoutes / sizeof kStudyRoutes[0]); i++)
    if (static_cast<int>(kStudyRoutes[i].action) != i) return false;
  return true;
}
static_assert(routes_in_order(), "kStudyRoutes: one row an action, in the order of StudyAction");

constexpr const StudyRoute &study_route(StudyAction action) { return kStudyRoutes[static_cast<int>(action)]; }

// What a study key does as it comes: pressed, or repeating while held down
// (none for the repeat of an action that acts once a press).
constexpr StudyAction study_press(StudyAction action, bool repeat) {
  return repeat && !study_route(action).when_held ? StudyAction::none : action;
}

}  // namespace host
