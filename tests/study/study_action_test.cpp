// The study tools' actions: every action has a key, goes where its route
// says (the frame gate acts on the gate's own and only on those: the moves
// pause it), and only the step key acts again while held, and the back key,
// which rewinds.
#include <gtest/gtest.h>

#include "platform/host/study.h"
#include "platform/host/study_keys.h"

namespace {

using host::StudyAction;
using keys::Modifiers;
using keys::Place;

// The initialisers go by position: Shift, Ctrl, Alt, then a fourth modifier that stays off in
// these cases.
constexpr Modifiers kNone{}, kShift{true, false, false, false}, kCtrl{false, true, false, false},
    kAlt{false, false, true, false};

struct KeyCase {
  const char *name;
  Place place;
  Modifiers mods;
  StudyAction action;
};

// The table serves twice: as the expected action of each key, and as the pool of keys searched for
// one that gives each routed action. A new action in kStudyRoutes therefore needs a row here, or
// the test below fails. An action may have several keys, as step does with three.
const KeyCase kKeys[] = {
    {"Pause", Place::pause, kNone, StudyAction::pause},
    {"AltF11", Place::f11, kAlt, StudyAction::pause},
    {"ScrollLock", Place::scroll_lock, kNone, StudyAction::step},
    {"AltF12", Place::f12, kAlt, StudyAction::step},
    {"CtrlF11", Place::f11, kCtrl, StudyAction::slower},
    {"CtrlF12", Place::f12, kCtrl, StudyAction::faster},
    {"ShiftF11", Place::f11, kShift, StudyAction::overlay},
    {"AltLeft", Place::left, kAlt, StudyAction::back_one},
    {"AltRight", Place::right, kAlt, StudyAction::step},
    {"AltPageUp", Place::page_up, kAlt, StudyAction::back_second},
    {"AltPageDown", Place::page_down, kAlt, StudyAction::forward_second},
    {"AltHome", Place::home, kAlt, StudyAction::to_start},
    {"AltEnd", Place::end, kAlt, StudyAction::to_last},
    {"AltInsert", Place::insert, kAlt, StudyAction::to_frame},
    // The cursor keys alone and with Ctrl stay the program's.
    {"Left", Place::left, kNone, StudyAction::none},
    {"CtrlLeft", Place::left, kCtrl, StudyAction::none},
    {"ShiftHome", Place::home, kShift, StudyAction::none},
    // The break key, and the window's own F11 and F12, are no study keys.
    {"CtrlPause", Place::pause, kCtrl, StudyAction::none},
    {"F11", Place::f11, kNone, StudyAction::none},
    {"F12", Place::f12, kNone, StudyAction::none},
    {"ShiftF12", Place::f12, kShift, StudyAction::none},
};

TEST(StudyActions, EachKeyGivesItsActionAndEveryActionHasAKey) {
  for (const KeyCase &k : kKeys) EXPECT_EQ(host::study_action(k.place, k.mods), k.action) << k.name;
  for (const host::StudyRoute &route : host::kStudyRoutes) {
    // Rewinding is the back key held.
    if (route.action == StudyAction::none || route.action == StudyAction::rewind) continue;
    // Asks study_action again instead of reading k.action, so the search rests on what the keys
    // really give.
    bool keyed = false;
    for (const KeyCase &k : kKeys) keyed |= host::study_action(k.place, k.mods) == route.action;
    EXPECT_TRUE(keyed) << "no key gives action " << static_cast<int>(route.action);
  }
}

// A snapshot of the gate taken before and after an action. The defaulted comparison covers all
// three fields, so a change in any one of them counts as the gate having acted.
struct GateState {
  host::FrameGate::Mode mode;
  int fps, steps;
  bool operator==(const GateState &) const = default;
};

GateState state_of(const host::FrameGate &gate) { return {gate.mode(), gate.fps(), gate.steps_due()}; }

TEST(StudyActions, TheGateActsOnItsOwnActionsOnly) {
  for (const host::StudyRoute &route : host::kStudyRoutes) {
    // A fresh gate for each route, so that a pause or a changed pace from one action cannot hide
    // or imitate the effect of the next.
    host::FrameGate gate(70);
    const GateState before = state_of(gate);
    gate.press(route.action);
    // Checks both directions: an action routed to the gate must change its state, and any other
    // must leave it as it was.
    EXPECT_EQ(state_of(gate) != before, route.to_gate) << "action " << static_cast<int>(route.action);
  }
}

TEST(StudyActions, TheStudyActsOnTheGatesAndHandsBackTheDisplaysOwn) {
  for (const host::StudyRoute &route : host::kStudyRoutes) {
    host::Study study(70, false);
    const GateState before = state_of(study.gate());
    // act returns what is left for the display to do: none once the gate has taken the action,
    // otherwise the same action unchanged.
    const StudyAction left = study.act(route.action);
    EXPECT_EQ(left, route.to_gate ? StudyAction::none : route.action) << static_cast<int>(route.action);
    EXPECT_EQ(state_of(study.gate()) != before, route.to_gate) << static_cast<int>(route.action);
  }
}

TEST(StudyActions, OnlyTheStepActsAgainAndTheBackKeyRewindsWhileHeld) {
  for (const host::StudyRoute &route : host::kStudyRoutes) {
    EXPECT_EQ(host::study_press(route.action, false), route.action);
    // While held, step repeats as itself, and back_one turns into rewind, which then stays rewind.
    // The rest give none, so a held pause or overlay key acts once, on its first press.
    const StudyAction held = route.action == StudyAction::step                                       ? StudyAction::step
                             : route.action == StudyAction::back_one || route.action == StudyAction::rewind ? StudyAction::rewind
                                                                                                      : StudyAction::none;
    EXPECT_EQ(host::study_press(route.action, true), held) << static_cast<int>(route.action);
  }
}

}  // namespace
