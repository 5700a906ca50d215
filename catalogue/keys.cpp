// The keys: the program's own (input/keys.cpp, which a test types row by
// row), then the keys each display keeps for itself.
#include "catalogue/catalogue.h"

namespace catalogue {
namespace {

const ProgramKey kProgramKeys[] = {
    {"Esc", nullptr, "quit"},
    {"F1", ";", "carry the camera forward around the cursor"},
    {"F2", "<", "carry the camera back around the cursor"},
    {"F3", "=", "camera up one unit"},
    {"F4", ">", "camera down one unit"},
    {"F5", "?", "camera one unit nearer"},
    {"F6", "@", "camera one unit farther"},
    {"Up", "H", "speed up by 0.1 units a frame, at most 2"},
    {"Down", "P", "slow down by 0.1, never below 0"},
    {"Left", "K", "turn the cursor left"},
    {"Right", "M", "turn the cursor right"},
};

// The study keys first, the same wherever a display has them (the moves
// through the history in the terminal where it sends Alt with the grey
// keys); the terminal gets no Pause or Scroll Lock from most terminals, so
// F11 and F12 alone stand in for them there.
const DisplayKey kDisplayKeys[] = {
    {"Pause, Alt+F11", "F11, Alt+F11", "Pause, Alt+F11", "pause: the next key typed ends it and is swallowed", true},
    {"Scroll Lock, Alt+F12", "F12, Alt+F12", "Scroll Lock, Alt+F12",
     "one frame, then hold; keys typed meanwhile wait in the buffer for the next frame", true},
    {"Ctrl+F11", "Ctrl+F11", "Ctrl+F11", "pace halved, down to 1 frame a second", true},
    {"Ctrl+F12", "Ctrl+F12", "Ctrl+F12", "pace doubled, up to unpaced", true},
    {"Shift+F11", "Shift+F11", "Shift+F11", "the state overlay and its map beside the picture, and away again", true},
    {"Alt+Left", "Alt+Left", "Alt+Left", "one frame back through the run's history; held, rewinding at the pace", true},
    {"Alt+Right", "Alt+Right", "Alt+Right", "one frame on, as Scroll Lock: through the history, the keys the run had",
     true},
    {"Alt+PgUp", "Alt+PgUp", "Alt+PgUp", "70 frames back", true},
    {"Alt+PgDn", "Alt+PgDn", "Alt+PgDn", "70 frames on, at most to the last frame reached", true},
    {"Alt+Home", "Alt+Home", "Alt+Home", "frame 0, before the first picture", true},
    {"Alt+End", "Alt+End", "Alt+End", "the last frame reached", true},
    {"Alt+Insert", "Alt+Insert", "Alt+Insert", "a frame by its number: its digits, then Enter", true},
    {"F11, Alt+Enter", nullptr, nullptr, "full screen and back", false},
    {"F12", nullptr, "F12",
     "save the visible page as egascene-0001.png: in the window, the first free number in the current folder; the "
     "page downloads it, numbered from 1", false},
    {"Shift+F12", nullptr, "Shift+F12", "save it with square pixels, 640 x 480, as egascene-square-0001.png", false},
};

}  // namespace

std::span<const ProgramKey> program_keys() { return kProgramKeys; }
std::span<const DisplayKey> display_keys() { return kDisplayKeys; }

}  // namespace catalogue
