#include "tools/egascene/options.h"

#include <array>

#include "platform/host/display.h"
#include "platform/host/pacer.h"
#include "tools/long_option.h"

namespace cli {
namespace {

// A file option's value: any path but the empty one.
std::string take_file(FileSetting *setting, const char *name, const std::string &value) {
  if (value.empty()) return std::string(name) + " needs a file name";
  *setting = FileSetting{value, name};
  return std::string();
}

std::string take_play(Options *o, const char *name, const std::string &value, bool then_quit) {
  if (!o->play.path.empty() && o->play.from != name)
    return "give one of --play and --play-then-quit";
  o->then_quit = then_quit;
  return take_file(&o->play, name, value);
}

const std::array<Option, 6> kOptions{{
    {"--help", "-h", nullptr, "print this text and end",
     [](Options *o, const std::string &) {
       o->help = true;
       return std::string();
     }},
    {"--version", nullptr, nullptr, "print the version and end",
     [](Options *o, const std::string &) {
       o->version = true;
       return std::string();
     }},
    {"--record", nullptr, "FILE", "record the keys of the run to FILE, a key script",
     [](Options *o, const std::string &v) { return take_file(&o->record, "--record", v); }},
    {"--play", nullptr, "FILE", "type the key script FILE at its frames, then your keys",
     [](Options *o, const std::string &v) { return take_play(o, "--play", v, false); }},
    {"--play-then-quit", nullptr, "FILE", "type the key script FILE at its frames, then end",
     [](Options *o, const std::string &v) { return take_play(o, "--play-then-quit", v, true); }},
    {"--trace", nullptr, "FILE", "write the state of every frame to FILE (JSON Lines)",
     [](Options *o, const std::string &v) { return take_file(&o->trace, "--trace", v); }},
}};

struct FileVariable {
  const char *name;
  const char *option;  // the option it stands for
  FileSetting Options::*setting;
  bool then_quit;
};

const FileVariable kFileVariables[] = {
    {"EGASCENE_RECORD", "--record", &Options::record, false},
    {"EGASCENE_TRACE", "--trace", &Options::trace, false},
    {"EGASCENE_PLAY", "--play", &Options::play, false},
    {"EGASCENE_PLAY_THEN_QUIT", "--play-then-quit", &Options::play, true},
};

const Option *find(std::span<const Option> table, const std::string &name) {
  for (const Option &o : table)
    if (name == o.name || (o.alias && name == o.alias)) return &o;
  return nullptr;
}

// "  LEFT  RIGHT" with RIGHT in a column of its own.
void row(std::string &out, const std::string &left, const std::string &right) {
  constexpr std::size_t kColumn = 20;
  out += "  " + left;
  out += left.size() + 2 < kColumn ? std::string(kColumn - 2 - left.size(), ' ') : "  ";
  out += right + "\n";
}

// The settings the program reads from its environment besides
// EGASCENE_DISPLAY, whose values come from the table of displays. A new
// setting adds its row here.
struct Setting {
  const char *name;
  const char *display;  // the display it belongs to; nullptr for all
  const char *values;
  std::string default_value;
};

const Setting kSettings[] = {
    {"EGASCENE_FPS", nullptr, "frames per second, 1 to 1000, or 0: as fast as it draws",
     std::to_string(host::Pacer::kDefaultFps)},
    {"EGASCENE_SCALE", "window", "even (every line equally thick) or nearest", "even"},
    {"EGASCENE_RENDER", "window", "auto, gpu or cpu: who stretches the picture", "auto"},
    {"EGASCENE_BEEP", nullptr, "on or off: the beep for a key lost to the full buffer", "on"},
    {"EGASCENE_FONT", "window", "the TrueType file of the overlay's text", "DejaVu Sans Mono"},
};

bool built_with(const char *display) {
  for (const host::Backend &b : host::backends())
    if (std::string(b.name) == display) return true;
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

const char kKeys[] =
    "keys (one a frame, oldest first; the keyboard buffer holds 15):\n"
    "  Esc               quit\n"
    "  F1 or ;           carry the camera forward around the cursor\n"
    "  F2 or <           carry the camera back around the cursor\n"
    "  F3 or =           camera up one unit\n"
    "  F4 or >           camera down one unit\n"
    "  F5 or ?           camera one unit nearer\n"
    "  F6 or @           camera one unit farther\n"
    "  Up or H           speed up by 0.1 units a frame, at most 2\n"
    "  Down or P         slow down by 0.1, never below 0\n"
    "  Left or K         turn the cursor left\n"
    "  Right or M        turn the cursor right\n"
    "  any other key     nothing\n"
    "\n"
    "study keys (window, page, terminal), never read by the program:\n"
    "  Pause, Alt+F11    pause: the next key typed ends it and is swallowed\n"
    "  Scroll Lock,      one frame, then hold; keys typed meanwhile wait in the\n"
    "  Alt+F12           buffer for the next frame\n"
    "  Ctrl+F11/F12      pace halved, doubled: 1 frame a second to unpaced\n"
    "  Shift+F11         the state overlay and its map beside the picture\n"
    "  (terminal: F11 and F12 alone pause and step; it gets no Pause or Scroll Lock)\n";

}  // namespace

std::span<const Option> option_table() { return kOptions; }

Parsed parse_options(std::span<const Option> table, const std::vector<std::string> &args) {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); i++) {
    auto [name, value, has_value] = tools::split_long_option(args[i]);
    const Option *option = find(table, name);
    if (!option) {
      parsed.error = name.rfind('-', 0) == 0 ? "unknown option '" + args[i] + "'"
                                              : "unexpected argument '" + args[i] + "'";
      return parsed;
    }
    if (!option->value && has_value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (option->value && !has_value) {
      if (i + 1 >= args.size()) {
        parsed.error = name + " needs a value (" + option->value + ")";
        return parsed;
      }
      value = args[++i];
    }
    parsed.error = option->take(&parsed.options, value);
    if (!parsed.error.empty()) return parsed;
  }
  return parsed;
}

std::string take_environment(Options *options, const char *(*get)(const char *)) {
  Options from_options = *options;
  for (const FileVariable &v : kFileVariables) {
    const char *value = get(v.name);
    if (!value || !*value || !(from_options.*v.setting).path.empty()) continue;
    FileSetting &setting = options->*v.setting;
    if (!setting.path.empty()) return setting.from + " and " + v.name + " are both set: set one";
    setting = FileSetting{value, v.name};
    if (v.setting == &Options::play) options->then_quit = v.then_quit;
  }
  return std::string();
}

std::string help_text() {
  // The usage in lines of at most 80 characters, each option whole.
  const std::string head = "usage: egascene";
  std::string out = head;
  std::size_t line_start = 0;
  for (const Option &o : kOptions) {
    const std::string item = std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
    if (out.size() - line_start + item.size() > 80) {
      out += "\n" + std::string(head.size(), ' ');
      line_start = out.size() - head.size();
    }
    out += item;
  }
  out += "\n\n";
  out +=
      "A small real-time 3D scene in the 640 x 350, 16-colour, two-page EGA mode: a\n"
      "panel, two stacked boxes and a box you steer. It reads its driver file,\n"
      "EGAVGA.BGI, from the current directory: start it where that file lies.\n"
      "When no display can start, or the driver file is missing or bad, it prints\n"
      "one line, Graphics Error:..., on standard output and ends with status 1;\n"
      "standard error says why no display started. Esc ends it with status 0.\n\n";
  out += "options:\n";
  for (const Option &o : kOptions) {
    std::string left = o.name;
    if (o.alias) left += std::string(", ") + o.alias;
    if (o.value) left += std::string(" ") + o.value;
    row(out, left, o.help);
  }
  out += "\nsettings (environment):\n";
  row(out, "EGASCENE_DISPLAY", "a display below, or auto (the default): the first of");
  row(out, "", detected_names() + " that starts");
  for (const Setting &setting : kSettings) {
    if (setting.display && !built_with(setting.display)) continue;
    row(out, setting.name, setting.values);
    row(out, "", std::string(setting.display ? setting.display + std::string(" only; ") : "") + "default " +
                     setting.default_value);
  }
  for (const FileVariable &v : kFileVariables)
    row(out, v.name, std::string("FILE: as ") + v.option + " FILE, unless that is given");
  out += "  An invalid value is named on standard error.\n";
  out += "\ndisplays of this build:\n";
  for (const host::Backend &b : host::backends()) row(out, b.name, b.about);
  out += "\n";
  out += kKeys;
  return out;
}

}  // namespace cli
