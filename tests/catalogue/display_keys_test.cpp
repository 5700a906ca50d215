// The study keys' rows against each display's own reading of its keys: every
// form a row gives the terminal and the page reaches the action that the
// row's window keys reach through the shared rule (host::study_action).
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/host/study_keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/web/browser_keys.h"

namespace {

// Holds each catalogue row that has a study action to one meaning on all three displays. A row's
// comma-separated forms are cut apart, each form is split into modifiers and a key name, and kKeys
// turns the name into what a display would receive. The first window form, put through
// host::study_action, sets the expected action. The other window forms, the page forms through
// web::key_down and the terminal forms as bytes through terminal::decode_key must all give that
// same action.
std::vector<std::string> forms_of(const char *forms) {
  std::vector<std::string> out;
  // Dropping the space after each comma lets the pieces match kKeys exactly, while the space
  // inside "Scroll Lock" stays.
  std::istringstream in(std::regex_replace(std::string(forms), std::regex(", "), ","));
  for (std::string form; std::getline(in, form, ',');) out.push_back(form);
  return out;
}

// A form "Ctrl+F11" as its modifiers and its key.
struct Form {
  bool shift = false, ctrl = false, alt = false;
  std::string key;
};

Form split(const std::string &text) {
  Form f;
  std::string rest = text;
  // Each pass takes one prefix off: "Shift+F11" sets shift and leaves "F11" as the key. Whatever
  // is neither Shift nor Ctrl counts as alt.
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos; rest = rest.substr(plus + 1)) {
    const std::string m = rest.substr(0, plus);
    (m == "Shift" ? f.shift : m == "Ctrl" ? f.ctrl : f.alt) = true;
  }
  f.key = rest;
  return f;
}

struct Key {
  const char *name;
  keys::Place place;
  const char *code;          // KeyboardEvent.code
  // Null where the table has no sequence for the key; terminal_action then answers none.
  const char *xterm_number;  // CSI number ~, or the final letter of CSI 1 ; m X
  char xterm_final;
};

const Key kKeys[] = {
    {"Pause", keys::Place::pause, "Pause", nullptr, 0},
    {"Scroll Lock", keys::Place::scroll_lock, "ScrollLock", nullptr, 0},
    {"F11", keys::Place::f11, "F11", "23", '~'},
    {"F12", keys::Place::f12, "F12", "24", '~'},
    {"Left", keys::Place::left, "ArrowLeft", "1", 'D'},
    {"Right", keys::Place::right, "ArrowRight", "1", 'C'},
    {"PgUp", keys::Place::page_up, "PageUp", "5", '~'},
    {"PgDn", keys::Place::page_down, "PageDown", "6", '~'},
    {"Home", keys::Place::home, "Home", "1", 'H'},
    {"End", keys::Place::end, "End", "1", 'F'},
    {"Insert", keys::Place::insert, "Insert", "2", '~'},
};

const Key &key_named(const std::string &name) {
  for (const Key &k : kKeys)
    if (name == k.name) return k;
  // The failure is recorded but does not stop the test; the first key is returned only because a
  // reference must refer to something.
  ADD_FAILURE() << "a key this test does not know: " << name;
  return kKeys[0];
}

host::StudyAction window_action(const std::string &text) {
  const Form f = split(text);
  return host::study_action(key_named(f.key).place, keys::Modifiers{f.shift, f.ctrl, f.alt, false});
}

host::StudyAction page_action(const std::string &text) {
  const Form f = split(text);
  const unsigned mods = (f.shift ? web::kShift : 0) | (f.ctrl ? web::kCtrl : 0) | (f.alt ? web::kAlt : 0);
  return web::key_down(key_named(f.key).code, 0, mods).study;
}

// As xterm sends the key: CSI number ; 1 + modifiers final.
host::StudyAction terminal_action(const std::string &text) {
  const Form f = split(text);
  const Key &k = key_named(f.key);
  // The test insists that a row's action is not none, so a terminal form naming such a key fails
  // there.
  if (!k.xterm_number) return host::StudyAction::none;
  // Alt weighs 2 and Ctrl 4 here: Ctrl+F11 gives 1 + 4 = 5 and the bytes ESC [23;5~, while plain
  // F11 gives 1, which is left out: ESC [23~.
  const int mods = 1 + (f.shift ? 1 : 0) + (f.alt ? 2 : 0) + (f.ctrl ? 4 : 0);
  std::string bytes = std::string("\x1b[") + k.xterm_number;
  if (mods > 1) bytes += ";" + std::to_string(mods);
  bytes += k.xterm_final;
  const terminal::DecodedKey d =
      terminal::decode_key(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), true);
  // The decoder must take the whole sequence, as bytes left over would be read as further input.
  EXPECT_EQ(d.length, bytes.size()) << text;
  return d.study;
}

TEST(CatalogueDisplayKeys, EachDisplaysFormsReachTheRowsAction) {
  int checked = 0;
  for (const catalogue::DisplayKey &k : catalogue::display_keys()) {
    if (!k.study) continue;
    const host::StudyAction action = window_action(forms_of(k.window).front());
    // Without this, a row whose forms all came to none would pass by agreeing on nothing.
    ASSERT_NE(action, host::StudyAction::none) << k.window;
    for (const std::string &form : forms_of(k.window)) EXPECT_EQ(window_action(form), action) << "window " << form;
    if (k.page) {
      for (const std::string &form : forms_of(k.page)) EXPECT_EQ(page_action(form), action) << "page " << form;
    }
    if (k.terminal) {
      for (const std::string &form : forms_of(k.terminal)) {
        EXPECT_EQ(terminal_action(form), action) << "terminal " << form;
        checked++;
      }
    }
  }
  // Counts terminal forms only, so a catalogue without any cannot pass unnoticed.
  EXPECT_GT(checked, 0);
}

}  // namespace
