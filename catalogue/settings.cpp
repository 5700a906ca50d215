// The settings, read from the environment: one row each, with its parser.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogue/catalogue.h"

namespace catalogue {
namespace {

// one_word() gives a word's position as its number, so the order matters: here "on" is 0 and "off"
// is 1, the reverse of a truth value. The closing nullptr is what ends its search.
const char *const kOnOff[] = {"on", "off", nullptr};
const char *const kScale[] = {"even", "nearest", nullptr};
// Numbered auto 0, gpu 1, cpu 2. A word added here must also go into the row's help and complaint,
// which spell the choices out.
const char *const kRender[] = {"auto", "gpu", "cpu", nullptr};

// The display and the files a run keeps take any text; the displays' names
// come from the build (host::backends), the files' from the user.
const Setting kSettings[] = {
    {"EGASCENE_DISPLAY", nullptr, "a display of the build, or auto: the first detected one that starts", "auto",
     nullptr, any_text, 0, 0, nullptr, nullptr, nullptr},
    {"EGASCENE_FPS", nullptr, "frames per second, 1 to 1000, or 0: as fast as it draws", "70", nullptr,
     whole_number, 0, 1000, nullptr, "is not a whole number from 0 to 1000", "fps"},
    {"EGASCENE_BEEP", nullptr, "on or off: the beep for a key lost to the full buffer", "on", nullptr, one_word, 0,
     0, kOnOff, "is neither on nor off", "beep"},
    {"EGASCENE_SCALE", "window", "even (every line equally thick) or nearest", "even", nullptr, one_word, 0, 0,
     kScale, "is not even or nearest", nullptr},
    {"EGASCENE_RENDER", "window", "auto, gpu or cpu: who stretches the picture", "auto", nullptr, one_word, 0, 0,
     kRender, "is not auto, gpu or cpu", nullptr},
    {"EGASCENE_FULLSCREEN", "window", "on or off: start full screen, as F11 makes it", "off", nullptr, one_word, 0,
     0, kOnOff, "is neither on nor off", nullptr},
    {"EGASCENE_FONT", "window", "the TrueType file of the overlay's text",
     "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "DejaVu Sans Mono", any_text, 0, 0, nullptr, nullptr,
     nullptr},
    {"EGASCENE_RECORD", nullptr, "FILE: as --record FILE, unless that is given", "", "none", any_text, 0, 0,
     nullptr, nullptr, nullptr},
    {"EGASCENE_TRACE", nullptr, "FILE: as --trace FILE, unless that is given", "", "none", any_text, 0, 0, nullptr,
     nullptr, nullptr},
    {"EGASCENE_PLAY", nullptr, "FILE: as --play FILE, unless that is given", "", "none", any_text, 0, 0, nullptr,
     nullptr, nullptr},
    {"EGASCENE_PLAY_THEN_QUIT", nullptr, "FILE: as --play-then-quit FILE, unless that is given", "", "none",
     any_text, 0, 0, nullptr, nullptr, nullptr},
};

}  // namespace

// Fails without touching *number, so the caller's value survives a bad text.
bool whole_number(const Setting &row, const char *text, long *number) {
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  // The three tests catch different texts: no digits at all ("fast"), something left after the
  // number ("70x"), and a number outside the row's bounds. A number too big for a long comes back
  // from strtol as LONG_MAX, which the upper bound of 1000 rejects.
  if (end == text || *end != 0 || v < row.low || v > row.high) return false;
  *number = v;
  return true;
}

// Needs a row with a word list, since row.words is read without a test. Case counts: "ON" is not
// "on".
bool one_word(const Setting &row, const char *text, long *number) {
  for (long i = 0; row.words[i]; i++)
    if (std::strcmp(text, row.words[i]) == 0) {
      *number = i;
      return true;
    }
  return false;
}

// Never fails and leaves the number alone, which is why its rows can have no complaint.
bool any_text(const Setting &, const char *, long *) { return true; }

std::span<const Setting> settings() { return kSettings; }

// Returns a reference, so there is no way to report a missing row: a wrong name aborts, as in
// limit().
const Setting &setting(const char *name) {
  for (const Setting &s : kSettings)
    if (std::strcmp(s.name, name) == 0) return s;
  std::fprintf(stderr, "egascene: %s has no row in the catalogue\n", name);
  std::abort();
}

Reading read(const Setting &row, const char *(*get)(const char *)) {
  Reading r{row.fallback, 0, nullptr, false};
  // The default goes through the row's own parser, so its number matches its text: "70" gives 70.
  // The result is not checked, so a default its parser refuses would leave the number 0.
  row.parse(row, row.fallback, &r.number);
  const char *text = get(row.name);
  // A variable set to nothing counts as not set.
  if (!text || !*text) return r;
  // Set before parsing, so a refused value still counts as given.
  r.given = true;
  long number = 0;
  if (row.parse(row, text, &number)) {
    r.text = text;
    r.number = number;
  } else {
    // Text and number stay those of the default, as complaint() tells the user.
    r.invalid = text;
  }
  return r;
}

// The default alone, whatever the environment holds.
long fallback_number(const char *name) {
  const Setting &row = setting(name);
  long number = 0;
  row.parse(row, row.fallback, &number);
  return number;
}

Reading read(const Setting &row) {
  return read(row, [](const char *name) -> const char * { return std::getenv(name); });
}

// Only for a row whose parser can refuse a text: the others have a null complaint, which must not
// be appended to a string. For example, "EGASCENE_FPS=5000 is not a whole number from 0 to 1000;
// using 70".
std::string complaint(const Setting &row, const char *text) {
  return std::string(row.name) + "=" + text + " " + row.complaint + "; using " + row.fallback;
}

}  // namespace catalogue
