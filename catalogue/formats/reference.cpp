// docs/reference.md: every row as Markdown tables.
#include <cstring>

#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

// A table cell: '|' would end it.
std::string cell(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; p++) {
    if (*p == '|') out += '\\';
    out += *p;
  }
  return out;
}

std::string code(const char *text) { return text && *text ? "`" + cell(text) + "`" : ""; }

// "`Pause`, `Alt+F11`" from "Pause, Alt+F11"; "" for none.
std::string keys(const char *forms) {
  if (!forms) return "";
  std::string out, key;
  for (const char *p = forms;; p++) {
    if (*p == ',' || *p == 0) {
      if (!out.empty()) out += ", ";
      out += code(key.c_str());
      key.clear();
      if (*p == 0) break;
      if (p[1] == ' ') p++;
    } else {
      key += *p;
    }
  }
  return out;
}

void row(std::string &out, std::initializer_list<std::string> cells) {
  out += "|";
  for (const std::string &c : cells) out += " " + c + " |";
  out += "\n";
}

void header(std::string &out, std::initializer_list<std::string> cells) {
  row(out, cells);
  out += "|";
  for (std::size_t i = 0; i < cells.size(); i++) out += "---|";
  out += "\n";
}

void settings_section(std::string &out) {
  out += "## Settings\n\nRead from the environment at start. Unset or empty, a setting has its default; a value it "
         "does not take is named on standard error, and the default used.\n\n";
  header(out, {"setting", "display", "values", "default", "a value not taken"});
  for (const Setting &s : settings()) {
    std::string said = s.complaint ? "`egascene: " + cell(complaint(s, "...").c_str()) + "`" : "any text is taken";
    row(out, {code(s.name), s.display ? s.display : "all", cell(s.values),
              *s.fallback ? code(s.fallback) + (s.about ? " (" + cell(s.about) + ")" : "") : cell(s.about), said});
  }
  out += "\nThe page takes some of them in its address's query string:\n\n";
  header(out, {"page setting", "as"});
  for (const Setting &s : settings())
    if (s.page) row(out, {code((std::string(s.page) + "=").c_str()), code(s.name)});
}

void option_table(std::string &out, const std::vector<OptionText> &options) {
  header(out, {"option", "value", "does"});
  for (const OptionText &o : options) {
    std::string name = code(o.name);
    if (o.alias) name += ", " + code(o.alias);
    row(out, {name, code(o.value), cell(o.help)});
  }
}

void options_section(std::string &out, const Rows &rows) {
  out += "\n## Options\n\nA value follows its option or joins it with `=` (`--record=drive.keys`). Anything "
         "else is an error: one line with a hint, status 2, and nothing runs.\n";
  for (const Program &p : rows.programs) {
    out += "\n### " + std::string(p.name) + "\n\n";
    if (!p.commands.empty()) out += "Its commands each take their own options; these it takes alone.\n\n";
    option_table(out, p.options);
    for (const Subcommand &c : p.commands) {
      out += "\n#### " + std::string(p.name) + " " + c.name + "\n\n" + code(command_form(p.name, c).c_str()) + ": " +
             cell(c.does) + ".\n\n";
      option_table(out, c.options);
    }
  }
}

void keys_section(std::string &out) {
  out += "\n## Keys\n\nThe program takes one key a frame, oldest first; the keyboard buffer holds " +
         std::to_string(limit("buffer")) + ". Any key not listed does nothing.\n\n";
  header(out, {"key", "or", "does"});
  for (const ProgramKey &k : program_keys()) row(out, {code(k.key), code(k.other), cell(k.does)});
  out += "\nThe displays' own keys never reach the program. The study keys are the same on each display that has "
         "them; a blank is a key that display lacks.\n\n";
  header(out, {"window", "terminal", "page", "does", "study key"});
  for (const DisplayKey &k : display_keys())
    row(out, {keys(k.window), keys(k.terminal), keys(k.page), cell(k.does), k.study ? "yes" : "no"});
}

void displays_section(std::string &out) {
  out += "\n## Displays\n\n`EGASCENE_DISPLAY` names one; a build has those its machine can build.\n\n";
  header(out, {"display", "shows the picture on"});
  for (const Display &d : displays()) row(out, {code(d.name), cell(d.about)});
}

void statuses_section(std::string &out) {
  out += "\n## Exit statuses\n\n";
  header(out, {"program", "status", "when"});
  for (const Status &s : statuses()) row(out, {code(s.program), std::to_string(s.status), cell(s.means)});
}

void limits_section(std::string &out) {
  out += "\n## Limits\n\n";
  header(out, {"what", "at most", "note"});
  for (const Limit &l : limits()) row(out, {cell(l.what), std::to_string(l.value), cell(l.note)});
}

}  // namespace

std::string reference_markdown(const Rows &rows) {
  std::string out =
      "<!-- Generated from the catalogue (catalogue/) by egascene-catalogue; do not edit: run "
      "tools/generate-docs. -->\n"
      "# Reference\n\nEvery setting, option, key, display, exit status and limit, one row each.\n\n";
  settings_section(out);
  options_section(out, rows);
  keys_section(out);
  displays_section(out);
  statuses_section(out);
  limits_section(out);
  return out;
}

}  // namespace catalogue
