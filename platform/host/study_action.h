// The study tools' actions, whichever display's key asks for one, and where
// each goes: one row an action. The frame gate takes those that pause, step
// and pace the program, and the moves through the history (which pause it,
// the study tools asking the move); the others are the display's own (its
// overlay).
// Adding an action is one row here, its keys (platform/host/study_keys.h) and
// what its taker does with it.
#pragma once

#include <cstdint>

namespace host {

enum class StudyAction : std::uint8_t {
  none,
  pause,
  step,
  slower,
  faster,
  overlay,
  // Moves through the run's history (platform/host/travel.h); each pauses.
  back_one,
  rewind,  // one frame back at each frame's time, while the key is held
  back_second,
  forward_second,
  to_start,
  to_last,
  to_frame,  // the frame number typed next, digits and Enter
};

struct StudyRoute {
  StudyAction action;
  bool to_gate;      // the frame gate's (FrameGate::press); else the display's own
  StudyAction held;  // what a key held down does at each repeat; none: nothing
};

// In the order of the type, so that an action's row is found by its value.
inline constexpr StudyRoute kStudyRoutes[] = {
    {StudyAction::none, false, StudyAction::none},
    {StudyAction::pause, true, StudyAction::none},
    // Held down, the step key steps on, the back key rewinds; the others
    // would toggle back and forth, or jump on at the key's repeat.
    {StudyAction::step, true, StudyAction::step},
    {StudyAction::slower, true, StudyAction::none},
    {StudyAction::faster, true, StudyAction::none},
    {StudyAction::overlay, false, StudyAction::none},
    {StudyAction::back_one, true, StudyAction::rewind},
    {StudyAction::rewind, true, StudyAction::rewind},
    {StudyAction::back_second, true, StudyAction::none},
    {StudyAction::forward_second, true, StudyAction::none},
    {StudyAction::to_start, true, StudyAction::none},
    {StudyAction::to_last, true, StudyAction::none},
    {StudyAction::to_frame, true, StudyAction::none},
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
  return repeat ? study_route(action).held : action;
}

}  // namespace host
