// The man pages egascene(6), egascene-replay(6) and egascene-dos-replay(6):
// the commands, options, settings, keys and exit statuses from the rows,
// round a few fixed paragraphs.
#include <string>

#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

// Text as roff reads it: a backslash and a minus escaped, a line that would
// begin a request kept as text.
std::string roff(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; p++) {
    if (*p == '\\') out += "\\e";
    else if (*p == '-') out += "\\-";
    else if ((*p == '.' || *p == '\'') && (p == text || p[-1] == '\n')) out += std::string("\\&") + *p;
    else out += *p;
  }
  return out;
}

std::string bold(const char *text) { return "\\fB" + roff(text) + "\\fR"; }
std::string italic(const char *text) { return "\\fI" + roff(text) + "\\fR"; }

// A tagged paragraph: the tag on its line, the text indented below.
void item(std::string &out, const std::string &tag, const std::string &text) { out += ".TP\n" + tag + "\n" + text + "\n"; }

const Program *program_named(const Rows &rows, const char *name) {
  for (const Program &p : rows.programs)
    if (std::string(p.name) == name) return &p;
  return nullptr;
}

void header(std::string &out, const char *name, const char *summary) {
  std::string upper = name;
  for (char &c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  out += ".\\\" Generated from the catalogue (catalogue/) by egascene-catalogue; do not edit: run tools/generate-docs.\n";
  out += ".TH " + roff(upper.c_str()) + " 6 \"\" \"egascene\" \"Games\"\n";
  out += ".SH NAME\n" + roff(name) + " \\- " + roff(summary) + "\n";
}

void synopsis(std::string &out, const Program *program, const std::string &description) {
  out += ".SH SYNOPSIS\n" + bold(program->name) + " [\\fIOPTION\\fR]...\n";
  out += ".SH DESCRIPTION\n" + bold(program->name) + " " + description + "\n";
}

// How values are given, with the first option that takes one, joined.
std::string values_note(const std::vector<OptionText> &options) {
  std::string joined;
  for (const OptionText &o : options)
    if (o.value && joined.empty()) joined = " (" + bold((std::string(o.name) + "=").c_str()) + italic(o.value) + ")";
  return "A value follows its option or joins it with \\fB=\\fR" + joined +
         ". Anything else is an error: one line with a hint, status 2, and nothing runs.\n";
}

void option_items(std::string &out, const std::vector<OptionText> &options) {
  for (const OptionText &o : options) {
    std::string tag = bold(o.name);
    if (o.alias) tag += ", " + bold(o.alias);
    if (o.value) tag += " " + italic(o.value);
    item(out, tag, roff(o.help));
  }
}

void options_section(std::string &out, const Program *program) {
  out += ".SH OPTIONS\n" + values_note(program->options);
  option_items(out, program->options);
}

// The page's head, from its name to its options.
std::string opening(const Rows &rows, const char *name, const char *summary, const std::string &description) {
  std::string out;
  header(out, name, summary);
  const Program *program = program_named(rows, name);
  synopsis(out, program, description);
  options_section(out, program);
  return out;
}

void statuses_section(std::string &out, const char *program) {
  out += ".SH EXIT STATUS\n";
  for (const Status &s : statuses())
    if (std::string(s.program) == program) item(out, bold(std::to_string(s.status).c_str()), roff(s.means));
}

void program_keys(std::string &out) {
  for (const ProgramKey &k : catalogue::program_keys()) {
    std::string tag = bold(k.key);
    if (k.other) tag += " or " + bold(k.other);
    item(out, tag, roff(k.does));
  }
}

void driver_file(std::string &out, const char *program) {
  item(out, italic("EGAVGA.BGI"),
       "The driver file, read from the first of these folders that holds anything by that name: the current one, "
       "the program's own, and its data folder, \\fI../share/egascene\\fR from the program's folder "
       "(\\fI/usr/share/egascene\\fR for \\fI/usr/bin/" + roff(program) + "\\fR). A bad file in the current folder "
       "gives its own error line. With none anywhere the program prints \\fBGraphics Error:Device driver file not "
       "found (EGAVGA.BGI)\\fR, ends with status 1, and one line on standard error says where it looked.");
}

}  // namespace

std::string man_egascene(const Rows &rows) {
  std::string out = opening(
      rows, "egascene", "a small real-time 3D scene in 16 colours",
      "draws a panel, two stacked boxes and a box you steer (the cursor) in perspective, frame after frame, in "
      "640 x 350 pixels and 16 colours. It shows them in a window where a desktop is there, else in the terminal it "
      "runs in; a run with no options is the program alone.");
  const Program *program = program_named(rows, "egascene");
  out += ".SH ENVIRONMENT\nRead at start; an option of the same meaning wins. Unset or empty, a setting has its "
         "default; a value it does not take is named on standard error, and the default used.\n";
  for (const Setting &s : settings()) {
    std::string text = roff(s.values);
    for (const OptionText &o : program->options)
      if (o.setting && std::string(o.setting) == s.name) text += "; the option " + bold(o.name) + " wins over it";
    if (*s.fallback || s.about) text += ". Default: " + roff(*s.fallback ? s.fallback : s.about);
    if (s.display) text += std::string(". Read by the ") + roff(s.display) + " display";
    item(out, bold(s.name), text + ".");
  }
  out += ".SH DISPLAYS\n";
  for (const Display &d : displays()) item(out, bold(d.name), roff(d.about));
  out += ".SH KEYS\nThe program takes one key a frame, oldest first; the keyboard buffer holds " +
         std::to_string(limit("buffer")) + ". Any key not listed does nothing.\n";
  program_keys(out);
  out += ".SS The displays' own keys\nThese never reach the program. In the window, and in the terminal where "
         "named:\n";
  for (const DisplayKey &k : display_keys()) {
    if (!k.window && !k.terminal) continue;
    std::string tag = bold(k.window ? k.window : k.terminal);
    if (k.window && k.terminal && std::string(k.window) != k.terminal) tag += " (terminal: " + bold(k.terminal) + ")";
    if (!k.window) tag += " (terminal)";
    item(out, tag, roff(k.does));
  }
  out += ".SH FILES\n";
  driver_file(out, "egascene");
  item(out, italic("egascene-0001.png"),
       "F12 in the window saves the visible page in the current folder, the first free number; standard error "
       "names the file and the folder.");
  statuses_section(out, "egascene");
  out += ".SH EXAMPLES\n.nf\n"
         "egascene\n"
         "egascene \\-\\-fullscreen \\-\\-scale nearest\n"
         "egascene \\-\\-display terminal \\-\\-fps 35\n"
         "egascene \\-\\-record drive.keys\n"
         "egascene \\-\\-play\\-then\\-quit drive.keys\n"
         "EGASCENE_DISPLAY=headless egascene \\-\\-trace run.jsonl\n"
         ".fi\n";
  out += ".SH SEE ALSO\n" + bold("egascene-replay") + "(6)\n";
  return out;
}

std::string man_egascene_replay(const Rows &rows) {
  std::string out = opening(
      rows, "egascene-replay", "run egascene headless from a key script, writing traces and pictures",
      "runs the program's own start-up and frame loop on pages in memory, unpaced and whatever the EGASCENE_ "
      "settings say. It types keys from a script and writes a state trace (JSON Lines), PNG pictures and a GIF "
      "animation. The same script always gives the same bytes.");
  out += ".SH KEY SCRIPTS\nTokens separated by white space, one frame each from frame 1: a key's name types it "
         "before one frame, \\fINAME\\fB*\\fIK\\fR on K frames in a row, \\fBwait:\\fIK\\fR lets K frames pass "
         "with no key, and \\fB{\\fIA B C\\fB}\\fR types the keys together before one frame. The keys:\n";
  program_keys(out);
  out += ".SH FILES\n";
  driver_file(out, "egascene-replay");
  statuses_section(out, "egascene-replay");
  out += ".SH EXAMPLES\n.nf\n"
         "egascene\\-replay \\-\\-keys Up \\-\\-png up.png\n"
         "egascene\\-replay \\-\\-keys 'Up*5 wait:10 Left*4' \\-\\-trace run.jsonl\n"
         "egascene\\-replay \\-\\-keys\\-file drive.keys \\-\\-gif drive.gif \\-\\-aspect\n"
         ".fi\n";
  out += ".SH SEE ALSO\n" + bold("egascene") + "(6), " + bold("egascene-dos-replay") + "(6)\n";
  return out;
}

std::string man_egascene_dos_replay(const Rows &rows) {
  const char *name = "egascene-dos-replay";
  std::string out;
  header(out, name, "the host half of the DOS build's replay: key scripts in, traces and pictures out");
  const Program *program = program_named(rows, name);
  out += ".SH SYNOPSIS\n";
  for (const Subcommand &c : program->commands)
    out += bold(name) + " " + bold(c.name) + (c.before ? " " + italic(c.before) : "") + " [\\fIOPTION\\fR]..." +
           (c.after ? " " + italic(c.after) : "") + "\n.br\n";
  out += bold(name) + " [\\fIOPTION\\fR]\n";
  out += ".SH DESCRIPTION\n" + bold("REPLAY.COM") +
         ", in the DOS build, runs the program's own start-up and frame loop on the adapter, typing the keys of " +
         italic("KEYS.BIN") + ", and leaves its trace and pictures in " + italic("TRACE.BIN") + " and " +
         italic("FRAMES.BIN") + ". " + bold(name) + " writes that key file from a key script and turns those files "
         "into the trace and pictures " + bold("egascene-replay") + " writes of the same script, byte for byte.\n";
  std::vector<OptionText> all;
  for (const Subcommand &c : program->commands) all.insert(all.end(), c.options.begin(), c.options.end());
  out += ".SH COMMANDS\nEach command takes its own options. " + values_note(all);
  for (const Subcommand &c : program->commands) {
    out += ".SS " + roff(command_form(name, c).c_str()) + "\n" + roff(c.does) + ".\n";
    option_items(out, c.options);
  }
  out += ".SH OPTIONS\nGiven without a command:\n";
  option_items(out, program->options);
  out += ".SH KEY SCRIPTS\nThose of " + bold("egascene-replay") +
         "(6), with its key names and limits, its comments and its errors.\n";
  out += ".SH FILES\n";
  item(out, italic("KEYS.BIN"), "The key file " + bold("REPLAY.COM") + " reads from its current folder: each step "
       "its frames, its key count and at most the " + std::to_string(limit("buffer")) + " keys the buffer keeps.");
  item(out, italic("DIR") + roff("/TRACE.BIN, ") + italic("DIR") + roff("/FRAMES.BIN"),
       "What " + bold("REPLAY.COM") + " leaves: a record of every frame from 0, the last marked when Esc ended "
       "it, and a picture of every frame drawn. Only regular files are read, each once, and no output may be one "
       "of them.");
  statuses_section(out, name);
  out += ".SH EXAMPLES\n.nf\n"
         "egascene\\-dos\\-replay keys \\-\\-keys \"Up*5 Left*3 wait:20 Esc\" /tmp/run/KEYS.BIN\n"
         "egascene\\-dos\\-replay convert /tmp/run \\-\\-trace /tmp/run/dos.jsonl \\-\\-png /tmp/run/last.png\n"
         ".fi\n";
  out += ".SH SEE ALSO\n" + bold("egascene-replay") + "(6), " + bold("egascene") + "(6)\n";
  return out;
}

}  // namespace catalogue
