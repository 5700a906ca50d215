// The bash completion of egascene and egascene-replay: each program's
// options; after an option, the choices its value names, the words of the
// setting it stands for, or files and folders where it wants one.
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

void program_function(std::string &out, const Program &p) {
  const std::string name = function_name(p.name);
  out += name + "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  # --name=value: bash splits at the '='\n"
         "  if [ \"$cur\" = = ]; then cur=; elif [ \"$prev\" = = ]; then prev=${COMP_WORDS[COMP_CWORD-2]}; "
         "else prev=${prev%%=*}; fi\n"
         "  case $prev in\n";
  std::string words;
  for (const OptionText &o : p.options) {
    words += std::string(words.empty() ? "" : " ") + o.name;
    if (o.alias) words += std::string(" ") + o.alias;
    if (!o.value) continue;
    const std::string values = values_of(o);
    out += "    " + std::string(o.name) + ") ";
    if (values == "files") out += "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    else if (values == "dirs") out += "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
    else if (values.rfind("words ", 0) == 0) out += "COMPREPLY=($(compgen -W \"" + values.substr(6) + "\" -- \"$cur\"))";
    else out += "COMPREPLY=()";
    out += "; return ;;\n";
  }
  out += "  esac\n"
         "  COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\"))\n"
         "}\n"
         "complete -F " + name + " " + p.name + "\n";
}

}  // namespace

std::string bash_completion(const Rows &rows) {
  std::string out = "# bash completion of egascene and egascene-replay. Generated from the catalogue (catalogue/) by "
                    "egascene-catalogue; do not edit: run tools/generate-docs.\n";
  for (const Program &p : rows.programs) {
    out += "\n";
    program_function(out, p);
  }
  return out;
}

}  // namespace catalogue
