// The bash completion of every program: each program's options (and its
// commands, where it has them); after an option, the choices its value
// names, the words of the setting it stands for, or files and folders where
// it wants one.
#include <string>

#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

// What completes an option's value: "files", "dirs", the words to offer, or
// "" for nothing to offer (a number).
std::string values_of(const OptionText &o) {
  const std::string value = o.value ? o.value : "";
  if (value.find("FILE") != std::string::npos) return "files";
  if (value.find("DIR") != std::string::npos) return "dirs";
  if (value.find('|') != std::string::npos) {  // the choices themselves: "window|terminal|headless"
    std::string words = value;
    for (char &c : words) c = c == '|' ? ' ' : c;
    return "words " + words;
  }
  if (!o.setting) return "";
  const Setting &s = setting(o.setting);
  if (s.parse != one_word) return "";
  std::string words;
  for (const char *const *w = s.words; *w; w++) words += std::string(words.empty() ? "" : " ") + *w;
  return "words " + words;
}

std::string function_name(const char *program) {
  std::string name = "_";
  for (const char *p = program; *p; p++) name += *p == '-' ? '_' : *p;
  return name;
}

// "files" for an operand of any name but a folder's.
std::string operand_values(const char *operand) {
  return std::string(operand).find("DIR") != std::string::npos ? "dirs" : "files";
}

// The COMPREPLY of `values`, as values_of gives them.
std::string reply(const std::string &values) {
  if (values == "files") return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
  if (values == "dirs") return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
  if (values.rfind("words ", 0) == 0) return "COMPREPLY=($(compgen -W \"" + values.substr(6) + "\" -- \"$cur\"))";
  return "COMPREPLY=()";
}

// The cases of the options that take a value, each offering what it takes;
// the option words.
std::string value_cases(std::string &out, const std::vector<OptionText> &options, const std::string &indent) {
  std::string words;
  out += indent + "case $prev in\n";
  for (const OptionText &o : options) {
    words += std::string(words.empty() ? "" : " ") + o.name;
    if (o.alias) words += std::string(" ") + o.alias;
    if (o.value) out += indent + "  " + std::string(o.name) + ") " + reply(values_of(o)) + "; return ;;\n";
  }
  out += indent + "esac\n";
  return words;
}

void program_function(std::string &out, const Program &p) {
  const std::string name = function_name(p.name);
  out += name + "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  # --name=value: bash splits at the '='\n"
         "  if [ \"$cur\" = = ]; then cur=; elif [ \"$prev\" = = ]; then prev=${COMP_WORDS[COMP_CWORD-2]}; "
         "else prev=${prev%%=*}; fi\n";
  if (p.commands.empty()) {
    const std::string words = value_cases(out, p.options, "  ");
    out += "  COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\"))\n";
  } else {
    // The command first, or an option given without one; then that
    // command's options, its operand where it stands.
    std::string first;
    for (const Subcommand &c : p.commands) first += std::string(first.empty() ? "" : " ") + c.name;
    for (const OptionText &o : p.options) first += std::string(" ") + o.name + (o.alias ? std::string(" ") + o.alias : "");
    out += "  if [ \"$COMP_CWORD\" -eq 1 ]; then COMPREPLY=($(compgen -W \"" + first + "\" -- \"$cur\")); return; fi\n"
           "  case ${COMP_WORDS[1]} in\n";
    for (const Subcommand &c : p.commands) {
      out += "    " + std::string(c.name) + ")\n";
      if (c.before)
        out += "      if [ \"$COMP_CWORD\" -eq 2 ]; then " + reply(operand_values(c.before)) + "; return; fi\n";
      const std::string words = value_cases(out, c.options, "      ");
      out += "      if [ \"${cur#-}\" = \"$cur\" ]";
      out += c.after ? "; then " + reply(operand_values(c.after)) : " && [ -n \"$cur\" ]; then COMPREPLY=()";
      out += "; else COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\")); fi ;;\n";
    }
    out += "    *) COMPREPLY=() ;;\n"
           "  esac\n";
  }
  out += "}\n"
         "complete -F " + name + " " + p.name + "\n";
}

}  // namespace

std::string bash_completion(const Rows &rows) {
  std::string names;
  for (std::size_t i = 0; i < rows.programs.size(); i++)
    names += std::string(i == 0 ? "" : i + 1 == rows.programs.size() ? " and " : ", ") + rows.programs[i].name;
  std::string out = "# bash completion of " + names + ". Generated from the catalogue (catalogue/) by "
                    "egascene-catalogue; do not edit: run tools/generate-docs.\n";
  for (const Program &p : rows.programs) {
    out += "\n";
    program_function(out, p);
  }
  return out;
}

}  // namespace catalogue
