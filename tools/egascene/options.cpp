/*
 * Holds the rows by which egascene's command line is read, fills file settings from the
 * environment, and builds the help text from the same rows. Each option row ends in a function
 * that checks the value and stores it in Options, returning an empty string on success or a
 * complaint. Options that stand for settings are queued as name and value pairs, while file
 * options fill a FileSetting that remembers which name gave it. take_environment has to run after
 * the options are parsed, because it fills only what they left empty.
 */
#include "tools/egascene/options.h"

#include <array>
#include <cstring>

#include "catalogue/catalogue.h"
#include "platform/host/display.h"

namespace cli {
namespace {

// A file option's value: any path but the empty one.
std::string take_file(FileSetting *setting, const char *name, const std::string &value) {
  if (value.empty()) return std::string(name) + " needs a file name";
  *setting = FileSetting{value, name};
  return std::string();
}

// Both play options share one FileSetting, so `from` tells them apart: giving --play twice keeps
// the last file, but --play followed by --play-then-quit is refused.
std::string take_play(Options *o, const char *name, const std::string &value, bool then_quit) {
  if (!o->play.path.empty() && o->play.from != name)
    return "give one of --play and --play-then-quit";
  o->then_quit = then_quit;
  return take_file(&o->play, name, value);
}

// An option that stands for a setting: its value judged by the setting's
// row, and kept to be set as the setting, over the environment's.
template <const char *kOption, const char *kSetting>
std::string take_setting(Options *o, const std::string &value) {
  const catalogue::Setting &row = catalogue::setting(kSetting);
  // Only the verdict of the parse matters here: the number is dropped and the text itself is
  // queued.
  long number = 0;
  if (value.empty()) return std::string(kOption) + " needs a value";
  if (!row.parse(row, value.c_str(), &number)) return std::string(kOption) + " " + value + " " + row.complaint;
  o->settings.emplace_back(kSetting, value);
  return std::string();
}

// --display names a display of this build: the setting itself takes any
// name, and says at start that it knows none.
std::string take_display(Options *o, const std::string &value) {
  // The names gathered on the way are used only when no backend matches, to list the choices in
  // the complaint.
  std::string names;
  for (const host::Backend &b : host::backends()) {
    if (value == b.name) {
      o->settings.emplace_back("EGASCENE_DISPLAY", value);
      return std::string();
    }
    names += std::string(names.empty() ? "" : ", ") + b.name;
  }
  return "--display " + value + " is not a display of this build (" + names + ")";
}

// Named arrays, because a string literal cannot be a template argument of take_setting.
constexpr char kFps[] = "--fps", kFpsSetting[] = "EGASCENE_FPS";
constexpr char kScale[] = "--scale", kScaleSetting[] = "EGASCENE_SCALE";

// A frame number: 0 to the longest key script.
std::string take_frame(long long *frame, const char *name, const std::string &value) {
  long long n = 0;
  // Ten characters at most keep the sum below from overflowing: the largest, 9999999999, fits a
  // long long and is then refused by the limit. Leading zeros count too, so an eleven-character
  // 00000000005 is refused although its value is 5.
  bool digits = !value.empty() && value.size() <= 10;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  if (digits)
    for (char c : value) n = n * 10 + (c - '0');
  if (!digits || n > 1'000'000'000)
    return std::string(name) + " needs a whole number from 0 to 1000000000, not '" + value + "'";
  *frame = n;
  return std::string();
}

// The array's size has to follow the number of rows: one too small does not compile, one too large
// leaves blank rows at the end.
const std::array<Option, 11> kOptions{{
    {{"--help", "-h", nullptr, "print this text and end"},
     [](Options *o, const std::string &) {
       o->help = true;
       return std::string();
     }},
    {{"--version", nullptr, nullptr, "print the version and end"},
     [](Options *o, const std::string &) {
       o->version = true;
       return std::string();
     }},
    {{"--record", nullptr, "FILE", "record the keys of the run to FILE, a key script"},
     [](Options *o, const std::string &v) { return take_file(&o->record, "--record", v); }},
    {{"--play", nullptr, "FILE", "type the key script FILE at its frames, then your keys"},
     [](Options *o, const std::string &v) { return take_play(o, "--play", v, false); }},
    {{"--play-then-quit", nullptr, "FILE", "type the key script FILE at its frames, then end"},
     [](Options *o, const std::string &v) { return take_play(o, "--play-then-quit", v, true); }},
    {{"--trace", nullptr, "FILE", "write the state of every frame to FILE (JSON Lines)"},
     [](Options *o, const std::string &v) { return take_file(&o->trace, "--trace", v); }},
    {{"--display", nullptr, "window|terminal|headless", "show the picture there (a display of this build)",
      "EGASCENE_DISPLAY"},
     take_display},
    {{"--fullscreen", nullptr, nullptr, "start full screen, in the window", "EGASCENE_FULLSCREEN"},
     [](Options *o, const std::string &) {
       o->settings.emplace_back("EGASCENE_FULLSCREEN", "on");
       return std::string();
     }},
    {{"--scale", nullptr, "even|nearest", "how the window scales the picture", kScaleSetting},
     take_setting<kScale, kScaleSetting>},
    {{"--fps", nullptr, "N", "frames per second, 0 to 1000; 0: as fast as it draws", kFpsSetting},
     take_setting<kFps, kFpsSetting>},
    {{"--seek", nullptr, "N", "with --play: start held at frame N of the script, reached without drawing"},
     [](Options *o, const std::string &v) { return take_frame(&o->seek, "--seek", v); }},
}};

// The settings that name the options' files.
struct FileVariable {
  const char *name;
  FileSetting Options::*setting;
  bool then_quit;
};

// The two play variables point at the same member, which is how take_environment notices that both
// are set.
const FileVariable kFileVariables[] = {
    {"EGASCENE_RECORD", &Options::record, false},
    {"EGASCENE_TRACE", &Options::trace, false},
    {"EGASCENE_PLAY", &Options::play, false},
    {"EGASCENE_PLAY_THEN_QUIT", &Options::play, true},
};

bool built_with(const char *display) {
  for (const host::Backend &b : host::backends())
    if (std::strcmp(b.name, display) == 0) return true;
  return false;
}

std::string detected_names() {
  std::string names;
  for (const host::Backend &b : host::backends()) {
    if (!b.detected) continue;
    if (!names.empty()) names += ", ";
    names += b.name;
  }
  return names;
}

std::string settings_rows() {
  std::string out;
  for (const catalogue::Setting &s : catalogue::settings()) {
    // A setting tied to one display is left out of the help when this build lacks that display.
    if (s.display && !built_with(s.display)) continue;
    catalogue::help_row(out, s.name, s.values);
    std::string about = s.display ? s.display + std::string(" only; ") : "";
    about += std::string("default ") + (s.about ? s.about : s.fallback);
    if (std::strcmp(s.name, "EGASCENE_DISPLAY") == 0) about += ", the first of " + detected_names() + " that starts";
    catalogue::help_row(out, "", about);
  }
  return out;
}

std::string keys_rows() {
  std::string out = "keys (one a frame, oldest first; the keyboard buffer holds " +
                    std::to_string(catalogue::limit("buffer")) + "):\n";
  for (const catalogue::ProgramKey &k : catalogue::program_keys())
    catalogue::help_row(out, std::string(k.key) + (k.other ? std::string(" or ") + k.other : ""), k.does);
  catalogue::help_row(out, "any other key", "nothing");
  out += "\nthe displays' own keys, never read by the program:\n";
  for (const catalogue::DisplayKey &k : catalogue::display_keys()) {
    // The left column shows the window's key if there is one, else the terminal's, else the
    // page's. The terminal's key is added on the right only where it differs from the one shown.
    const char *left = k.window ? k.window : k.terminal ? k.terminal : k.page;
    std::string right = k.does;
    if (k.terminal && std::strcmp(k.terminal, left) != 0) right += std::string(" (terminal: ") + k.terminal + ")";
    if (!k.terminal && !k.page) right += " (window only)";
    catalogue::help_row(out, left, right);
  }
  return out;
}

}  // namespace

std::span<const Option> option_table() { return kOptions; }

// On a contradiction it returns at once, with the variables read so far already stored in
// `options`.
std::string take_environment(Options *options, const char *(*get)(const char *)) {
  // This copy keeps what the command line gave apart from what the loop fills in. An option
  // silently beats its variable, while two variables for one member are an error. With no play
  // option, EGASCENE_PLAY fills `play` and EGASCENE_PLAY_THEN_QUIT then finds it taken; with
  // --play, both are skipped.
  Options from_options = *options;
  for (const FileVariable &v : kFileVariables) {
    const catalogue::Reading r = catalogue::read(catalogue::setting(v.name), get);
    if (!r.given || !(from_options.*v.setting).path.empty()) continue;
    FileSetting &setting = options->*v.setting;
    if (!setting.path.empty()) return setting.from + " and " + v.name + " are both set: set one";
    setting = FileSetting{r.text, v.name};
    // Only the play rows may touch then_quit: otherwise EGASCENE_RECORD, whose row says false,
    // would undo a --play-then-quit from the command line.
    if (v.setting == &Options::play) options->then_quit = v.then_quit;
  }
  return std::string();
}

// Options, settings, keys, displays, statuses and limits come from tables, so a new row shows up
// here by itself; only the prose is kept by hand.
std::string help_text() {
  const std::vector<catalogue::OptionText> options = catalogue::texts(option_table());
  std::string out = catalogue::usage("egascene", options) + "\n";
  out +=
      "A small real-time 3D scene in the 640 x 350, 16-colour, two-page EGA mode: a\n"
      "panel, two stacked boxes and a box you steer. It reads its driver file,\n"
      "EGAVGA.BGI, from the current folder, else from its own folder, else from\n"
      "../share/egascene there.\n"
      "When no display can start, or the driver file is missing or bad, it prints\n"
      "one line, Graphics Error:..., on standard output and ends with status 1;\n"
      "standard error says why no display started. Esc ends it with status 0.\n\n";
  out += "options:\n" + catalogue::option_rows(options);
  out += "\nsettings (environment):\n" + settings_rows();
  out += "  An invalid value is named on standard error.\n";
  out += "\ndisplays of this build:\n";
  for (const host::Backend &b : host::backends()) catalogue::help_row(out, b.name, b.about);
  out += "\n" + keys_rows();
  out += "\nexit status:\n" + catalogue::status_rows("egascene");
  out += "\nlimits (at most):\n" + catalogue::limit_rows();
  return out;
}

}  // namespace cli
