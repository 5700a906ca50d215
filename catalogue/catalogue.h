// The catalogue: every fact a user meets, one row each. The settings'
// parsers, the programs' --help, the page's legend and settings checks
// (web/catalogue.js) and the reference (docs/reference.md) all read these
// rows; nothing else restates them.
//
// To add a row:
// - a setting: a row of kSettings in catalogue/settings.cpp, with the
//   display that reads it (nullptr for all) and, where the page takes it,
//   its query name; read it with catalogue::read(setting("EGASCENE_...")).
//   A test scans the sources: every EGASCENE_ setting read needs its row.
// - an option: a row of the program's table, tools/egascene/options.cpp or
//   tools/replay/options.cpp, with the function that takes its value; a
//   command of egascene-dos-replay, or its option, a row of
//   tools/replay/dos/options.cpp.
// - a key: the program's keys in catalogue/keys.cpp follow input/keys.cpp
//   (a test types each row); a study key or a display's own key is a row
//   there too, with its form in each display that has it.
// - an exit status or a limit: a row in catalogue/programs.cpp.
// Then regenerate the committed files (the freshness test names the
// command) and add the code that does what the row says.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace catalogue {

// --- settings (the environment) ---

struct Setting;

// A row's parser: true when `text` (set, not empty) is a value the setting
// takes; a whole number goes to *number.
using Parser = bool (*)(const Setting &row, const char *text, long *number);

bool whole_number(const Setting &row, const char *text, long *number);  // as strtol, within [low, high]
bool one_word(const Setting &row, const char *text, long *number);      // one of `words`, *number its place
bool any_text(const Setting &row, const char *text, long *number);      // a file or a name

struct Setting {
  const char *name;      // "EGASCENE_FPS"
  const char *display;   // the display that reads it; nullptr: every display
  const char *values;    // what it takes, for the help and the reference
  const char *fallback;  // the value when unset, empty or not taken, as text
  const char *about;     // the default as the help says it, when not `fallback` itself; else nullptr
  Parser parse;
  long low, high;             // whole_number's range
  const char *const *words;   // one_word's words, ending with nullptr
  const char *complaint;      // "is not a whole number from 0 to 1000": said of a value not taken
  const char *page;           // its name in the page's query string; nullptr: the page has none
};

std::span<const Setting> settings();
// The row named `name`; a missing row is a fault of the build, and ends it.
const Setting &setting(const char *name);

// A setting as the environment gives it.
struct Reading {
  const char *text;     // the value to use: the setting's own, or the row's fallback
  long number;          // `text` as a whole number, for whole_number rows
  const char *invalid;  // the setting's text when set but not taken; else nullptr
  bool given;           // set and not empty
};

Reading read(const Setting &row, const char *(*get)(const char *));
// The default of the whole_number setting `name`, as a number.
long fallback_number(const char *name);
Reading read(const Setting &row);  // from the environment

// "EGASCENE_FPS=abc is not a whole number from 0 to 1000; using 70".
std::string complaint(const Setting &row, const char *text);

// --- the program's keys, the study keys, the displays' own keys ---

// A key of the program: what input/keys.cpp does with it.
struct ProgramKey {
  const char *key;    // the key's name, as the key script writes it ("F1")
  const char *other;  // the character that acts the same (";"), or nullptr
  const char *does;
};

// A key a display takes for itself; the program never reads it. Each form
// is how that display is typed: nullptr where the display lacks the key.
struct DisplayKey {
  const char *window, *terminal, *page;
  const char *does;
  bool study;  // one of the study keys (the same on every display that has it)
};

std::span<const ProgramKey> program_keys();
std::span<const DisplayKey> display_keys();

// --- displays, exit statuses, limits ---

struct Display {
  const char *name;   // its EGASCENE_DISPLAY value
  const char *about;  // what it shows the picture on
};

std::span<const Display> displays();
// The row of the display named `name`: "" when it has none.
const char *display_about(const char *name);

struct Status {
  const char *program;  // "egascene", "egascene-replay" or "egascene-dos-replay"
  int status;
  const char *means;
};

struct Limit {
  const char *name;  // the row's short name, for the code that holds the limit
  const char *what;
  long long value;
  const char *note;  // nullptr for none
};

std::span<const Status> statuses();
std::span<const Limit> limits();
// The limit named `name`; a missing row ends the program, as setting() does.
long long limit(const char *name);

}  // namespace catalogue
